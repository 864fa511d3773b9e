#pragma once

// The camera calibration: a calibration file's measured grid, the per-cell model built from
// it, the rectification of frames through that model and the work-area place of the corrected
// picture.
//
// One calibration at most is registered for the process (SetCameraCalib / GetCameraCalib).
// The registration is atomic; it never owns the object. Whoever deletes a registered
// calibration clears the registration first, and closes any camera that still rectifies
// frames through it before that.
//
// File keys "R<a>_C<b>_X" / "_Y": a is the node's column (x), b its row (y), for every grid.

#include "platform/fennix/camera/CalibMap.h"
#include "platform/gometa/Pt2d.h"

#include <QString>

#include <memory>
#include <vector>

class CCameraCalib
{
public:
    CCameraCalib();
    ~CCameraCalib();
    CCameraCalib(const CCameraCalib&) = delete;
    CCameraCalib& operator=(const CCameraCalib&) = delete;

    // Clears the calibrated flag, sizes and counts, sets the node distances to 10 and frees the
    // node table and the model. Centre, spacing, scales and window keep their values.
    void Reset();
    // Reads [CALIBRATION] and builds the model. 0 when the file cannot be read, when row or col
    // lies outside 2..99 (the flag stays set, no model), when a value lies outside what the
    // picture can hold (a picture size beyond the pixel table, a node distance beyond the
    // picture, a node outside it, a place or pitch beyond the work area's range: reset) or when
    // a cell is singular (reset); 1 otherwise, also for a file whose bIsCalibrate is not "True"
    // or "1" (not calibrated). GetError names the file and the key of a refused value.
    int ReadCalibFile(const QString& path);
    QString GetError() const { return m_strError; }
    // Rectifies a frame in place (rows padded to 32 bits). Only 8 and 24 bits of exactly the
    // calibrated size with a model; other frames pass unchanged. The border rows and columns
    // of the valid window and everything outside it become 255.
    void RectifyFrame(int width, int height, int bitsPerPixel, unsigned char* bits) const;
    // The work-area points of the corrected picture's left-bottom (c1) and right-top (c2)
    // corners. Writes nothing without a model. Always 0.
    int GetFieldCorners(Pt2d& c1, Pt2d& c2) const;
    // A change of the work area's unit (f: new units per old): centre, spacing and scales.
    void ScaleLengths(double f);

    int IsCalibrated() const { return m_bCalibrated; }
    bool HasMap() const { return m_pMap != nullptr; }
    const CCalibMap* GetMap() const { return m_pMap.get(); }
    double GetScaleX() const { return m_dScaleX; }
    double GetScaleY() const { return m_dScaleY; }
    int GetImageWidth() const { return m_nImageWidth; }
    int GetImageHeight() const { return m_nImageHeight; }
    int GetRows() const { return m_nRows; }
    int GetCols() const { return m_nCols; }
    // The corrected picture's valid window, pixels.
    int WndLeft() const { return m_nLeft; }
    int WndTop() const { return m_nTop; }
    int WndRight() const { return m_nRight; }
    int WndBottom() const { return m_nBottom; }

private:
    Pt2d NodeToGrid(int entry) const;

    int m_bCalibrated = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nHorDist = 10;
    int m_nVerDist = 10;
    double m_dCenterX = 0;
    double m_dCenterY = 0;
    double m_dSpacingX = 10;
    double m_dSpacingY = 10;
    double m_dScaleX = 1;
    double m_dScaleY = 1;
    int m_nLeft = 0, m_nTop = 0, m_nRight = 1000, m_nBottom = 1000;
    std::vector<double> m_nodes;   // (x, y) of node (c, r) at entry c x rows + r
    std::unique_ptr<CCalibMap> m_pMap;
    QString m_strError;
};

CCameraCalib* GetCameraCalib();
void SetCameraCalib(CCameraCalib* calib);
