#include "camera/CameraTypes.h"

#include "camera/CameraMvcF24.h"
#include "camera/CameraMvcF8.h"
#include "camera/CameraPc2Vision.h"
#include "camera/CameraSim.h"
#include "camera/CameraVfw.h"

namespace {

constexpr CameraTypeRow ROWS[] = {
    {"MVC1000", CameraTypeRow::MVCF8, 1280, 1024, 8, "Initial MVC1000MF failed!"},
    {"MVC1000MF", CameraTypeRow::MVCF8, 1280, 1024, 8, "Initial MVC1000MF failed!"},
    {"MVC5001MF", CameraTypeRow::MVCF8, 2592, 1944, 8, "Initial MVC5001MF failed!"},
    {"MVC3000F", CameraTypeRow::MVCF24, 2048, 1536, 24, "Initial MVC3000F failed!"},
    {"MVC5001F", CameraTypeRow::MVCF24, 2592, 1944, 24, "Initial MVC5001F failed!"},
    {"VFW", CameraTypeRow::VFW, 320, 240, 24, "Initial VFW failed!"},
    {"PC2VISION", CameraTypeRow::PC2VISION, 640, 480, 8, "Initial PC2Vision failed!"},
    {"SIMULATED", CameraTypeRow::SIMULATED, 640, 480, 8, "Initial SIMULATED failed!"},
};

} // namespace

const CameraTypeRow* FindCameraType(const QString& type)
{
    for (const CameraTypeRow& row : ROWS)
        if (type == QLatin1String(row.type))
            return &row;
    return nullptr;
}

std::unique_ptr<CCamera> NewCamera(const CameraTypeRow& row)
{
    switch (row.kind) {
    case CameraTypeRow::MVCF8: return std::make_unique<CCameraMvcF8>();
    case CameraTypeRow::MVCF24: return std::make_unique<CCameraMvcF24>();
    case CameraTypeRow::VFW: return std::make_unique<CCameraVfw>();
    case CameraTypeRow::PC2VISION: return std::make_unique<CCameraPc2Vision>();
    case CameraTypeRow::SIMULATED: return std::make_unique<CCameraSim>();
    }
    return nullptr;
}

int CreateCamera(CCamera* camera, const CameraTypeRow& row, QWidget* parent)
{
    if (!camera)
        return 0;
    if (row.kind == CameraTypeRow::VFW)
        return static_cast<CCameraVfw*>(camera)->CreateWithWindow(row.width, row.height, row.bits,
                                                                  parent);
    return camera->Create(row.width, row.height, row.bits);
}
