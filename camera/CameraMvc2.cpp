#include "camera/CameraMvc2.h"

#include "camera/CameraMvc1000.h"

CCameraMvc2::CCameraMvc2() = default;

CCameraMvc2::~CCameraMvc2()
{
    Close();
}

int CCameraMvc2::Create(int, int, int)
{
    // "MVC21MM.DLL" is not part of this system.
    return 0;
}

int CCameraMvc2::Grab()
{
    return 0;
}

int CCameraMvc2::LoadParameter(const QString& path)
{
    return CCameraMvc1000::LoadParamFile(path, m_info, m_fFactor);
}

int CCameraMvc2::SaveParameter(const QString& path)
{
    return CCameraMvc1000::SaveParamFile(path, m_info, m_fFactor);
}
