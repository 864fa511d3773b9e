#pragma once

// Ghostscript as the reference for PostScript and PDF files the tests write: its picture of a
// page, and PDF made from PostScript with the fonts kept as fonts.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// Runs gs with the arguments; true when it ended well.
inline bool RunGs(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("gs"), QStringList{QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                              QStringLiteral("-dNOPAUSE")}
                                      + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The pages of a PostScript or PDF file as Ghostscript paints them, without smoothing, one
// picture each (pngStem plus the page's number): side pixels square for a page of sidePt points
// from the origin. Empty when it cannot.
inline std::vector<QImage> GsPictures(const QString& file, const QString& pngStem, int side, double sidePt)
{
    const QString dpi = QString::number(side * 72.0 / sidePt, 'f', 4);
    if (!RunGs({QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r") + dpi, QStringLiteral("-g%1x%1").arg(side),
                QStringLiteral("-sOutputFile=") + pngStem + QStringLiteral("%03d.png"), file}))
        return {};
    std::vector<QImage> pages;
    for (int k = 1;; ++k) {
        const QImage page(pngStem + QString::asprintf("%03d.png", k));
        if (page.isNull())
            return pages;
        pages.push_back(page.convertToFormat(QImage::Format_RGB32));
    }
}

// A PDF of the PostScript file on the interpreter's own default page, as a plain run makes it.
inline bool GsDefaultPagePdf(const QString& ps, const QString& pdf)
{
    return RunGs({QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dAutoRotatePages=/None"), QStringLiteral("-sOutputFile=") + pdf, ps});
}

// A PDF of the PostScript file on a page sidePt points square, its fonts kept as fonts.
inline bool GsPdf(const QString& ps, const QString& pdf, double sidePt)
{
    const QString side = QString::number(sidePt, 'f', 4);
    return RunGs({QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dDEVICEWIDTHPOINTS=") + side,
                  QStringLiteral("-dDEVICEHEIGHTPOINTS=") + side, QStringLiteral("-dFIXEDMEDIA"),
                  QStringLiteral("-dAutoRotatePages=/None"), QStringLiteral("-dCompatibilityLevel=1.4"), QStringLiteral("-dPDFSETTINGS=/prepress"),
                  QStringLiteral("-sOutputFile=") + pdf, ps});
}
