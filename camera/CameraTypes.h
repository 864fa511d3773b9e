#pragma once

// The camera types "res\param.ini" or the calibration file may name, compared exactly. A device
// type opens its device or fails; only "SIMULATED" gives the simulated picture.

#include <QString>

#include <memory>

class CCamera;
class QWidget;

struct CameraTypeRow
{
    enum Kind { MVCF8, MVCF24, VFW, PC2VISION, SIMULATED };
    const char* type;
    Kind kind;
    int width;
    int height;
    int bits;
    const char* failMessage;   // shown when the creation fails
};

// The row of a type, null for a type not in the table ("Invalid camera type!").
const CameraTypeRow* FindCameraType(const QString& type);
// A new, unopened camera of the row's class.
std::unique_ptr<CCamera> NewCamera(const CameraTypeRow& row);
// Opens it with the row's sizes (the video camera under parent). 1 on success.
int CreateCamera(CCamera* camera, const CameraTypeRow& row, QWidget* parent);
