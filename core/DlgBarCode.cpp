#include "core/DlgBarCode.h"

#include "core/AppIcons.h"
#include "core/DlgHatch.h"
#include "core/PenComboBox.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/UpDownEdit.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

enum {
    IDC_SAMPLE = 1409, IDC_INFO = 1349, IDC_TEXT_LABEL = 1413, IDC_TEXT = 1414, IDC_VALID = 1347,
    IDC_CHECKNUM = 5001, IDC_REVERSE = 5044, IDC_SHORTPDF = 5036, IDC_TILDE = 3251, IDC_BWREVERSE = 5051,
    IDC_POINTMODE = 1366, IDC_CIRCLEMODE = 3126, IDC_RECTMODE = 3261, IDC_FIXED = 3301, IDC_FIXEDX = 1119,
    IDC_FIXEDY = 1120, IDC_BARHEIGHT_LABEL = 5009, IDC_BARHEIGHT = 1211, IDC_MODULEH = 3128,
    IDC_NARROW = 5049, IDC_INTERHATCH = 3273, IDC_BEAM = 3275, IDC_HATCHDIST = 3276, IDC_POINTNUM = 3371,
    IDC_SIZE = 5042, IDC_ROWS = 5028, IDC_COLS = 5029, IDC_LEVEL = 5034, IDC_BAR1 = 1412, IDC_BAR2 = 5016,
    IDC_BAR3 = 5018, IDC_BAR4 = 5045, IDC_SPACE1 = 5015, IDC_SPACE2 = 5046, IDC_SPACE3 = 5047,
    IDC_SPACE4 = 5048, IDC_INTERCHAR = 5020, IDC_COMP = 1212, IDC_DELCENTRE = 3388, IDC_DELCOUNT = 1213,
    IDC_CODEPAGE = 3379, IDC_QTOP = 1100, IDC_QLEFT = 1410, IDC_QMID = 5011, IDC_QRIGHT = 1411,
    IDC_QBOTTOM = 1092, IDC_SHOWTEXT = 1354, IDC_SHOWCHECKNUM = 5002, IDC_PEN = 1145, IDC_HATCHCHECK = 3127,
    IDC_HATCHBTN = 3066, IDC_FONT = 1417, IDC_TEXTH = 1360, IDC_TEXTW = 1425, IDC_TEXTX = 1362,
    IDC_TEXTY = 1077, IDC_TEXTSPACE = 1059, IDC_TFIXED = 3302, IDC_TFIXEDX = 1121, IDC_TFIXEDY = 1122,
    IDC_USERTEXT_CHECK = 3375, IDC_USERTEXT = 3376, IDC_SCALEGROUP = 5024, IDC_QUIETGROUP = 5022,
};

const QSize kSampleSize(220, 100);

struct CodePage { const char* key; const char* english; int page; };
const CodePage kPages[] = {
    {"DEFAULT", "Default", 0},
    {"ANSI1252", "ANSI(7Bit 1252)", 437},
    {"LATIN1", "Latin-1(ISO 8859-1)", 850},
    {"JIS932", "Japanese(SHIFT-JIS,932)", 932},
    {"KOREA949", "Korea(Hangul,949)", 949},
    {"SIMCHINGB2312", "Simple Chinese(GB2312,936)", 936},
    {"TRADCHINBIG5", "Trad chinese(BIG5,950)", 950},
    {"UNICODEUTF8", "UNICODE(UTF8)", 65001},
};

// Built-in help texts of the types by key; the language file may give better ones.
struct Help { const char* key; const char* english; };
const Help kHelp[] = {
    {"INFO_EAN13", "EAN-13 is a fixed length format.The character set include'0'-'9'.EAN-13 has a length of thirteen(13),Twelve(12) didits are supplied as data.The final chech character is added by Tolvex."},
    {"INFO_EAN13_2", "EAN-13+2 is EAN-13 add on 2 digits,EAN-13+2 has a length of 12+2"},
    {"INFO_EAN13_5", "EAN-13+5 is EAN-13 add on 5 digits,EAN-13+5 has a length of 12+5"},
    {"INFO_EAN8", "EAN-8 is a fixed length format.The character set include'0'-'9'.EAN-8 has a length of eight(8),Seven(7) didits are supplied as data.The final chech character is added by Tolvex."},
    {"INFO_EAN8_2", "EAN-8+2 is EAN-8 add on 2 digits,EAN-8+2 has a length of 7+2"},
    {"INFO_EAN8_5", "EAN-8+5 is EAN-8 add on 5 digits,EAN-8+5 has a length of 7+5"},
    {"INFO_UPCA", "UPC-A is a fixed length format.The character set include '0'-'9'.UPC-A has a length of twelve(12).Eleven (11)digits are supplied as data.The final check character is added by Tolvex.Tolvex will use only the first eleven(11) charecters as data."},
    {"INFO_UPCA_2", "UPC-A+2 is UPC-A add on 2 digits,UPC-A+2 has a length of 11+2"},
    {"INFO_UPCA_5", "UPC-A+5 is UPC-A add on 5 digits,UPC-A+5 has a length of 11+5"},
    {"INFO_UPCE", "UPC-E is a fixed length format.The character set include '0'-'9'.UPC-E has a length of eight(8).Seven(7)digits are supplied as data.The final check character is added by Tolvex.Tolvex will use only the first eleven(7) charecters as data."},
    {"INFO_UPCE_2", "UPC-E+2 is UPC-E add on 2 digits,UPC-E+2 has a length of 6+2"},
    {"INFO_UPCE_5", "UPC-E+5 is UPC-E add on 5 digits,UPC-E+5 has a length of 6+5"},
    {"INFO_CODE39", "Code 39 is a non-continuous format.The character set include '0'-'9','A-Z',space,'$','/','+','-','.'and'%'.There are no size restriction.A check character is Optionally added in Tolvex."},
    {"INFO_CODE93", "Code 93 is a continuous format.The character set include '0'-'9','A-Z',space,'$','/','+','-','.'ans'%'.There are no size restriction."},
    {"INFO_CODE25", "Code 25 is a non-continuous format.The character set includes the digits '0' through '9'.No size restrictions."},
    {"INFO_CODE128A", "Code 128A is a continuous format,The character set include ASCII values 0 through 95. There are no size restriction."},
    {"INFO_CODE128B", "Code 128B is a continuous format,The character set include ASCII values 32 through 127. There are no size restriction."},
    {"INFO_CODE128C", "Code 128C is a continuous format,The character set include digits '0' through '9'. Tolvex will pad the data with a leading zero to make the number of digits even."},
    {"INFO_CODE128OPTMIZE", "Code 128 optimized is a continuous format,The character set include ASCII values 0 through 127. This is a full implementation of code 128 that switches between the subsets (Code 128 A,B and C) as needed to minimize the encoded length"},
    {"INFO_EAN128A", "EAN 128A is a continuous format,The character set include ASCII values 0 through 95. There are no size restriction."},
    {"INFO_EAN128B", "EAN 128B is a continuous format,The character set include ASCII values 32 through 127. There are no size restriction."},
    {"INFO_GS1", "GS1-128 is a continuous format,The character set include ASCII values 0 through 127. There are no size restriction."},
    {"INFO_EAN128C", "EAN 128C is a continuous format,The character set include digits '0' through '9'. Tolvex will pad the data with a leading zero to make the number of digits even."},
    {"INFO_CODEINTER25", "Interleaved code 25 is a continuous format.The character set includes the digits '0' through '9'.Tolvex will pad the data with a leading zero to make the number of digits even.A Check character is optionally added in Tolvex."},
    {"INFO_CODECODABAR", "Codabar is a non-continuous format;The character set include '0'-'9','A-D','-','$',':','/','.','+' and four special purpose start/stop characters,'A'-'D';There are no size restriction."},
    {"INFO_CODEPDF417", "PDF417 is two dimensional(2D) code format.The character set includes all ASCII values,There are no size restrictions."},
    {"INFO_CODEDATAMTX", "Data Matrix is two dimensional(2D) code format.The character set includes all ASCII values,There are no size restrictions."},
    {"INFO_QRCODE", "QR Code is two dimensional(2D) code format.The character set includes all ASCII values,There are no size restrictions."},
    {"INFO_MICROQRCODE", "Micro QR Code is small version of QR Code."},
    {"INFO_CICODE", "Chinese-sensible Code is two dimensional(2D) code format.The character set includes all ASCII values,There are no size restrictions."},
    {"INFO_GMCODE", "Grid Matrix Code is two dimensional(2D) code format.The character set includes all ASCII values,There are no size restrictions."},
    {"INFO_AZTEC", "Actec Code is two dimensional(2D) code format.The character set includes all ASCII values,There are no size restrictions."},
    {"INFO_USERDEFINE", "USER DEFINE Code is user can define code format by self."},
};

QString HelpText(const char* key)
{
    for (const Help& h : kHelp)
        if (qstrcmp(h.key, key) == 0)
            return gf_Str(QString::fromLatin1(key), QString::fromLatin1(h.english));
    return QString();
}

// The sample of a picture: the first type that bears it, with a text it encodes.
struct Sample { const char* type; const char* text; };
const Sample kSamples[] = {
    {"EAN-13", "590123412345"}, {"EAN-13+2", "59012341234512"}, {"EAN-13+5", "59012341234512345"},
    {"EAN-8", "9638507"}, {"EAN-8+2", "963850712"}, {"EAN-8+5", "963850712345"},
    {"UPC-A", "03600029145"}, {"UPC-A+2", "0360002914512"}, {"UPC-A+5", "0360002914512345"},
    {"UPC-E", "0425261"}, {"UPC-E+2", "042526112"}, {"UPC-E+5", "042526112345"},
    {"Code 39", "CODE 39"}, {"Code 93", "CODE 93"}, {"Code 25", "123456"}, {"Code 128A", "CODE 128"},
    {"GS1-128", "[01]09501101530003"}, {"ITF 25", "12345678"}, {"PDF417", "PDF417 sample"},
    {"DATAMATRIX", "Data Matrix"}, {"QRCODE", "QR code sample"}, {"MicroQRCODE", "12345"},
    {"CHINESE-SENSIBLE CODE", "Sample"}, {"GMCODE", "Grid Matrix"}, {"AZTECCODE", "Aztec sample"},
    {"USER DEFINE", "1111110001101011000111111"},
};

// Draws the sample of a type's picture into size, dark on white, kept in proportion.
QPixmap SamplePicture(int picture, const QSize& size)
{
    const BarCodeType* type = nullptr;
    for (const BarCodeType& t : BarCodeTypes())
        if (t.picture == picture) {
            type = &t;
            break;
        }
    const Sample* sample = nullptr;
    for (const Sample& s : kSamples)
        if (type && qstrcmp(s.type, type->name) == 0)
            sample = &s;
    if (!sample)
        return QPixmap();
    CBarCodeFont f;
    f.SetFontName(QString::fromLatin1(sample->type));
    f.m_dWidth = 1.0;
    f.m_dHeight = type->matrix ? 1.0 : 30.0;
    f.m_nParam[0] = f.m_nParam[1] = 5;
    for (int i = 9; i <= 13; ++i)
        f.m_dParam[i] = 2.0;
    BarCodeGeometry g;
    if (!BuildBarCode(f, QString::fromLatin1(sample->text), g) || !(g.width > 0.0) || !(g.height > 0.0))
        return QPixmap();
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const double k = std::min(size.width() / g.width, size.height() / g.height);
    p.translate((size.width() - g.width * k) / 2.0, (size.height() + g.height * k) / 2.0);
    p.scale(k, -k);
    QPainterPath path;
    for (const auto& run : g.outlines) {
        QPolygonF poly;
        for (const Pt2d& q : run)
            poly << QPointF(q.x, q.y);
        path.addPolygon(poly);
    }
    p.fillPath(path, Qt::black);
    p.end();
    return QPixmap::fromImage(img);
}

// Ranges of the fields that have one; a single-precision bound is taken as it widens, so that
// 0.001 itself is below the least bar width and 0.01 itself is a scale.
struct Range { int id; double min, max; };
const Range kRanges[] = {
    {IDC_BARHEIGHT, double(0.001f), 1000.0}, {IDC_NARROW, double(0.001f), 1000.0},
    {IDC_BAR1, double(0.01f), 100.0}, {IDC_BAR2, double(0.01f), 100.0}, {IDC_BAR3, double(0.01f), 100.0},
    {IDC_BAR4, double(0.01f), 100.0}, {IDC_SPACE1, double(0.01f), 100.0}, {IDC_SPACE2, double(0.01f), 100.0},
    {IDC_SPACE3, double(0.01f), 100.0}, {IDC_SPACE4, double(0.01f), 100.0}, {IDC_INTERCHAR, double(0.01f), 100.0},
    {IDC_TEXTH, double(0.01f), 1000.0}, {IDC_TEXTW, double(0.01f), 1000.0},
};

const Range* RangeOf(int id)
{
    for (const Range& r : kRanges)
        if (r.id == id)
            return &r;
    return nullptr;
}

bool IsPointType(const QString& t)
{
    return t == QLatin1String("DATAMATRIX") || t == QLatin1String("DATAMATRIX_GS1") || t == QLatin1String("QRCODE")
        || t == QLatin1String("MicroQRCODE") || t == QLatin1String("GMCODE");
}

// The label of an edit or list, and its unit label; the bar height and the module height
// share one label and one unit, as they share one place.
enum { IDC_HEIGHT_LABEL = 5009, IDC_HEIGHT_UNIT = 1251, IDC_COMP_UNIT = 1264 };
struct Partner { int id, label, unit; };
const Partner kPartners[] = {
    {IDC_BARHEIGHT, IDC_HEIGHT_LABEL, IDC_HEIGHT_UNIT}, {IDC_MODULEH, IDC_HEIGHT_LABEL, IDC_HEIGHT_UNIT},
    {IDC_NARROW, 5050, 1252}, {IDC_BEAM, 3277, 1258}, {IDC_HATCHDIST, 3274, 1259}, {IDC_POINTNUM, 3370, 0},
    {IDC_SIZE, 5043, 0}, {IDC_ROWS, 5040, 0}, {IDC_COLS, 5041, 0}, {IDC_LEVEL, 5039, 0},
    {IDC_BAR1, 5026, 0}, {IDC_SPACE1, 1343, 0}, {IDC_INTERCHAR, 5027, 0}, {IDC_COMP, 5010, IDC_COMP_UNIT},
    {IDC_DELCOUNT, 1217, 0}, {IDC_CODEPAGE, 3378, 0}, {IDC_QTOP, 1310, 0}, {IDC_QLEFT, 5005, 0},
    {IDC_QMID, 5012, 0}, {IDC_QRIGHT, 5007, 0}, {IDC_QBOTTOM, 1306, 0}, {IDC_PEN, 1248, 0},
    {IDC_FONT, 1355, 0}, {IDC_TEXTH, 1356, 1253}, {IDC_TEXTW, 3019, 1257}, {IDC_TEXTX, 1364, 1254},
    {IDC_TEXTY, 1358, 1255}, {IDC_TEXTSPACE, 1381, 1256}, {IDC_TFIXEDX, 1370, 0}, {IDC_TFIXEDY, 1372, 0},
    {IDC_FIXEDX, 0, 1260}, {IDC_FIXEDY, 0, 1261},
};

const Partner* PartnerOf(int id)
{
    for (const Partner& p : kPartners)
        if (p.id == id)
            return &p;
    return nullptr;
}

// A label without an id of its own takes one far from the controls'.
int LabelId(int id)
{
    const Partner* p = PartnerOf(id);
    return p && p->label ? p->label : id + 100000;
}

int UnitId(int id)
{
    const Partner* p = PartnerOf(id);
    return p ? p->unit : 0;
}

}  // namespace

CDlgBarCode::CDlgBarCode(QWidget* parent) : CDialog(IDD, parent)
{
    m_doubles = {
        {IDC_BARHEIGHT, [](CBarCodeFont& f) -> double& { return f.m_dHeight; }},
        {IDC_NARROW, [](CBarCodeFont& f) -> double& { return f.m_dWidth; }},
        {IDC_BAR1, [](CBarCodeFont& f) -> double& { return f.m_dParam[0]; }},
        {IDC_BAR2, [](CBarCodeFont& f) -> double& { return f.m_dParam[1]; }},
        {IDC_BAR3, [](CBarCodeFont& f) -> double& { return f.m_dParam[2]; }},
        {IDC_BAR4, [](CBarCodeFont& f) -> double& { return f.m_dParam[3]; }},
        {IDC_SPACE1, [](CBarCodeFont& f) -> double& { return f.m_dParam[4]; }},
        {IDC_SPACE2, [](CBarCodeFont& f) -> double& { return f.m_dParam[5]; }},
        {IDC_SPACE3, [](CBarCodeFont& f) -> double& { return f.m_dParam[6]; }},
        {IDC_SPACE4, [](CBarCodeFont& f) -> double& { return f.m_dParam[7]; }},
        {IDC_INTERCHAR, [](CBarCodeFont& f) -> double& { return f.m_dParam[8]; }},
        {IDC_QTOP, [](CBarCodeFont& f) -> double& { return f.m_dParam[9]; }},
        {IDC_QLEFT, [](CBarCodeFont& f) -> double& { return f.m_dParam[10]; }},
        {IDC_QMID, [](CBarCodeFont& f) -> double& { return f.m_dParam[11]; }},
        {IDC_QRIGHT, [](CBarCodeFont& f) -> double& { return f.m_dParam[12]; }},
        {IDC_QBOTTOM, [](CBarCodeFont& f) -> double& { return f.m_dParam[13]; }},
        {IDC_MODULEH, [](CBarCodeFont& f) -> double& { return f.m_dParam[14]; }},
        {IDC_HATCHDIST, [](CBarCodeFont& f) -> double& { return f.m_dParam[15]; }},
        {IDC_BEAM, [](CBarCodeFont& f) -> double& { return f.m_dExtra[0]; }},
        {IDC_FIXEDX, [](CBarCodeFont& f) -> double& { return f.m_dExtra[1]; }},
        {IDC_FIXEDY, [](CBarCodeFont& f) -> double& { return f.m_dExtra[2]; }},
        {IDC_COMP, [](CBarCodeFont& f) -> double& { return f.m_dExtra[3]; }},
        {IDC_TEXTH, [](CBarCodeFont& f) -> double& { return f.m_dTextHeight; }},
        {IDC_TEXTW, [](CBarCodeFont& f) -> double& { return f.m_dTextWidth; }},
        {IDC_TEXTX, [](CBarCodeFont& f) -> double& { return f.m_dTextX; }},
        {IDC_TEXTY, [](CBarCodeFont& f) -> double& { return f.m_dTextY; }},
        {IDC_TEXTSPACE, [](CBarCodeFont& f) -> double& { return f.m_dTextSpace; }},
        {IDC_TFIXEDX, [](CBarCodeFont& f) -> double& { return f.m_dTextFixedW; }},
        {IDC_TFIXEDY, [](CBarCodeFont& f) -> double& { return f.m_dTextFixedH; }},
    };

    // Layout: sample and help on top, the text, then the barcode's own values at the right and
    // the readable text's group at the left.
    auto label = [this](int id, const char* key, const char* english) {
        return AddStatic(LabelId(id), gf_Str(QString::fromLatin1(key), QString::fromLatin1(english)));
    };
    // The unit text beside an edit that has a unit label.
    auto unit = [this](QGridLayout* g, int id, int r) {
        if (const int u = UnitId(id); u && !GetDlgItem<QWidget>(u))
            g->addWidget(AddStatic(u, gf_GetUnitStr()), r, 2);
    };
    // A label and its edit in the next row of a grid.
    auto field = [&](QGridLayout* g, int id, const char* key, const char* english) {
        const int r = g->rowCount();
        g->addWidget(label(id, key, english), r, 0);
        g->addWidget(AddEdit(id), r, 1);
        unit(g, id, r);
    };
    auto fieldWith = [&](QGridLayout* g, int id, const char* key, const char* english, QWidget* w) {
        const int r = g->rowCount();
        g->addWidget(label(id, key, english), r, 0);
        g->addWidget(w, r, 1);
    };

    auto* head = new QHBoxLayout;
    auto* sample = AddStatic(IDC_SAMPLE, QString());
    sample->setFixedSize(kSampleSize);
    sample->setFrameShape(QFrame::Box);
    head->addWidget(sample);
    auto* info = AddStatic(IDC_INFO, QString());
    info->setWordWrap(true);
    info->setFrameShape(QFrame::Box);
    info->setMinimumWidth(320);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    head->addWidget(info, 1);

    auto* textRow = new QGridLayout;
    textRow->addWidget(AddStatic(IDC_TEXT_LABEL, QString()), 0, 0);
    auto* textEdit = AddMultiEdit(IDC_TEXT);
    textEdit->setMaximumHeight(60);
    textRow->addWidget(textEdit, 0, 1);
    AddCheck(IDC_VALID, QString())->setEnabled(false);
    textRow->addWidget(GetDlgItem<QWidget>(IDC_VALID), 0, 2, Qt::AlignTop);
    textRow->setColumnStretch(1, 1);

    // The readable text.
    auto* textGroup = new QGroupBox(this);
    auto* tg = new QGridLayout(textGroup);
    tg->addWidget(AddCheck(IDC_SHOWTEXT, QString()), 0, 0);
    tg->addWidget(AddCheck(IDC_SHOWCHECKNUM, QString()), 0, 1);
    auto* pen = new CPenComboBox(this);
    Bind(IDC_PEN, pen);
    fieldWith(tg, IDC_PEN, "PENNO", "Pen No.", pen);
    tg->addWidget(AddCheck(IDC_HATCHCHECK, QString()), tg->rowCount(), 0);
    {
        QPushButton* hatch = AddButton(IDC_HATCHBTN, QString());
        gf_SetButtonIcon(hatch, APP_ICON_HATCH);
        tg->addWidget(hatch, tg->rowCount() - 1, 1, Qt::AlignLeft);
    }
    fieldWith(tg, IDC_FONT, "FONT", "Font", AddCombo(IDC_FONT));
    field(tg, IDC_TEXTH, "TEXTHEIGHT", "Text height");
    field(tg, IDC_TEXTW, "TEXTWIDTH", "Text width");
    field(tg, IDC_TEXTX, "TEXTOFFSETX", "Text x offset");
    field(tg, IDC_TEXTY, "TEXTOFFSETY", "Text y offset");
    field(tg, IDC_TEXTSPACE, "TEXTSPACE", "Text Space");
    tg->addWidget(AddCheck(IDC_TFIXED, QString()), tg->rowCount(), 0, 1, 2);
    field(tg, IDC_TFIXEDX, "X", "X");
    field(tg, IDC_TFIXEDY, "Y", "Y");
    tg->addWidget(AddCheck(IDC_USERTEXT_CHECK, QString()), tg->rowCount(), 0, 1, 2);
    tg->addWidget(AddEdit(IDC_USERTEXT), tg->rowCount(), 0, 1, 2);
    tg->setRowStretch(tg->rowCount(), 1);

    // The barcode's own values.
    auto* right = new QVBoxLayout;
    auto* checks = new QGridLayout;
    int n = 0;
    for (int id : {IDC_CHECKNUM, IDC_REVERSE, IDC_SHORTPDF, IDC_TILDE, IDC_BWREVERSE, IDC_POINTMODE, IDC_CIRCLEMODE,
                   IDC_RECTMODE, IDC_INTERHATCH}) {
        checks->addWidget(AddCheck(id, QString()), n / 3, n % 3);
        ++n;
    }
    right->addLayout(checks);
    auto* values = new QGridLayout;
    values->addWidget(AddCheck(IDC_FIXED, QString()), 0, 0);
    auto* fixedXY = new QHBoxLayout;
    fixedXY->addWidget(label(IDC_FIXEDX, "X", "X"));
    fixedXY->addWidget(AddEdit(IDC_FIXEDX));
    fixedXY->addWidget(AddStatic(UnitId(IDC_FIXEDX), gf_GetUnitStr()));
    fixedXY->addWidget(label(IDC_FIXEDY, "Y", "Y"));
    fixedXY->addWidget(AddEdit(IDC_FIXEDY));
    fixedXY->addWidget(AddStatic(UnitId(IDC_FIXEDY), gf_GetUnitStr()));
    values->addLayout(fixedXY, 0, 1);
    {
        // One place for the bar height and the module height; at most one of them shows.
        const int r = values->rowCount();
        values->addWidget(label(IDC_BARHEIGHT, "BARHEIGHT", "Bar Height"), r, 0);
        auto* both = new QHBoxLayout;
        both->addWidget(AddEdit(IDC_BARHEIGHT));
        both->addWidget(AddEdit(IDC_MODULEH));
        values->addLayout(both, r, 1);
        unit(values, IDC_BARHEIGHT, r);
    }
    field(values, IDC_NARROW, "NARROWBARW", "Narrow Width");
    field(values, IDC_BEAM, "LASERBEAMDIA", "Laser Beam Diameter");
    field(values, IDC_HATCHDIST, "HATCHLINEDIST", "Hatch Line Distance");
    fieldWith(values, IDC_POINTNUM, "POINTNUM", "Point num", AddCombo(IDC_POINTNUM));
    fieldWith(values, IDC_SIZE, "MATRIX", "Matrix", AddCombo(IDC_SIZE));
    // Rows and columns are edits with arrows: a typed value is taken as typed (limited when
    // stored), an arrow step stays within the up-down's own range.
    for (int id : {IDC_ROWS, IDC_COLS}) {
        auto* edit = new CUpDownEdit(this);
        Bind(id, edit);
        const bool rows = id == IDC_ROWS;
        fieldWith(values, id, rows ? "ROW" : "COL", rows ? "Row" : "Col", edit);
        connect(edit, &CUpDownEdit::Stepped, this, [this, id](int delta) { OnSpin(id, delta); });
    }
    fieldWith(values, IDC_LEVEL, "ERRLEVEL", "Level", AddCombo(IDC_LEVEL));
    field(values, IDC_COMP, "OPTIMIZECOMP", "OptimizeComp");
    values->addWidget(AddCheck(IDC_DELCENTRE, QString()), values->rowCount(), 0);
    field(values, IDC_DELCOUNT, "COUNT", "Count");
    fieldWith(values, IDC_CODEPAGE, "LANGPAGE", "Language page", AddCombo(IDC_CODEPAGE));
    right->addLayout(values);

    // Scale: bars and spaces of runs 1 to 4, and the inter-character space.
    auto* scale = AddGroup(IDC_SCALEGROUP, gf_Str(QStringLiteral("SCALE"), QStringLiteral("Scale")));
    auto* sg = new QGridLayout(scale);
    for (int k = 0; k < 4; ++k)
        sg->addWidget(new QLabel(QString::number(k + 1), scale), 0, k + 1, Qt::AlignCenter);
    sg->addWidget(label(IDC_BAR1, "BAR", "Bar"), 1, 0);
    sg->addWidget(label(IDC_SPACE1, "SPACE", "Space"), 2, 0);
    const int bars[] = {IDC_BAR1, IDC_BAR2, IDC_BAR3, IDC_BAR4}, spaces[] = {IDC_SPACE1, IDC_SPACE2, IDC_SPACE3, IDC_SPACE4};
    for (int k = 0; k < 4; ++k) {
        sg->addWidget(AddEdit(bars[k]), 1, k + 1);
        sg->addWidget(AddEdit(spaces[k]), 2, k + 1);
    }
    sg->addWidget(label(IDC_INTERCHAR, "INTERCHARSCALE", "Interchar space"), 3, 0, 1, 2);
    sg->addWidget(AddEdit(IDC_INTERCHAR), 3, 2);
    right->addWidget(scale);

    // Quiet zones.
    auto* quiet = AddGroup(IDC_QUIETGROUP, gf_Str(QStringLiteral("QUIET"), QStringLiteral("Quiet")));
    auto* qg = new QGridLayout(quiet);
    const struct { int id; const char* key; const char* english; int r, c; } zones[] = {
        {IDC_QTOP, "TOP", "Top", 0, 2}, {IDC_QLEFT, "LEFT", "Left", 1, 0}, {IDC_QMID, "MID", "Middle", 1, 2},
        {IDC_QRIGHT, "RIGHT", "Right", 1, 4}, {IDC_QBOTTOM, "BOTTOM", "Bottom", 2, 2}};
    for (const auto& z : zones) {
        qg->addWidget(label(z.id, z.key, z.english), z.r, z.c);
        qg->addWidget(AddEdit(z.id), z.r, z.c + 1);
    }
    right->addWidget(quiet);
    right->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(textGroup);
    body->addLayout(right, 1);

    for (int k = 1; k <= 5; ++k)
        AddString(IDC_POINTNUM, QStringLiteral("N=%1").arg(k));
    ShowDlgItem(IDC_COMP_UNIT, false);
    // Bar scale 1 is the unit of the others.
    GetDlgItem<QLineEdit>(IDC_BAR1)->setReadOnly(true);

    m_flags = {{IDC_CHECKNUM, BCF_CHECKNUM}, {IDC_REVERSE, BCF_REVERSE}, {IDC_SHORTPDF, BCF_SHORTPDF417},
               {IDC_TILDE, BCF_TILDE}, {IDC_BWREVERSE, BCF_BWREVERSE}, {IDC_POINTMODE, BCF_POINTMODE},
               {IDC_CIRCLEMODE, BCF_CIRCLEMODE}, {IDC_RECTMODE, BCF_RECTMODE}, {IDC_SHOWTEXT, BCF_SHOWTEXT},
               {IDC_SHOWCHECKNUM, BCF_SHOWCHECKNUM}, {IDC_HATCHCHECK, BCF_HATCHTEXT}};
    m_ints = {{IDC_FIXED, [](CBarCodeFont& f) -> int& { return f.m_nFixedSize; }},
              {IDC_INTERHATCH, [](CBarCodeFont& f) -> int& { return f.m_nInterHatch; }},
              {IDC_DELCENTRE, [](CBarCodeFont& f) -> int& { return f.m_nDelCenter; }},
              {IDC_TFIXED, [](CBarCodeFont& f) -> int& { return f.m_nTextFixed; }},
              {IDC_USERTEXT_CHECK, [](CBarCodeFont& f) -> int& { return f.m_nUserText; }}};

    auto* top = new QVBoxLayout(this);
    top->addLayout(head);
    top->addLayout(textRow);
    top->addLayout(body);
    top->addLayout(AddOkCancelRow(gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")),
                                  gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel"))));

    // Every change re-tests the barcode, check boxes included.
    auto recheck = [this] {
        if (!m_bLoading)
            CheckValid();
    };
    HandleControl(IDC_TEXT, EN_CHANGE, recheck);
    for (int id : {IDC_LEVEL, IDC_SIZE, IDC_CODEPAGE, IDC_POINTNUM, IDC_FONT})
        HandleControl(id, CBN_SELCHANGE, recheck);
    for (const DoubleField& d : m_doubles)
        HandleControl(d.id, EN_CHANGE, recheck);
    for (int id : {IDC_ROWS, IDC_COLS, IDC_DELCOUNT, IDC_USERTEXT})
        HandleControl(id, EN_CHANGE, recheck);
    for (const FlagField& fl : m_flags)
        HandleClick(fl.id, recheck);
    for (const IntField& in : m_ints)
        HandleClick(in.id, recheck);
    for (int id : {IDC_POINTMODE, IDC_CIRCLEMODE, IDC_RECTMODE})
        HandleClick(id, [this, id] { OnModeCheck(id); });
    HandleClick(IDC_SHOWTEXT, [this] { OnShowText(); });
    HandleClick(IDC_HATCHCHECK, [this] { ShowDlgItem(IDC_HATCHBTN, GetCheck(IDC_HATCHCHECK) == BST_CHECKED); });
    HandleClick(IDC_DELCENTRE, [this] { EnableDlgItem(IDC_DELCOUNT, GetCheck(IDC_DELCENTRE) == BST_CHECKED); });
    HandleClick(IDC_HATCHBTN, [this] { OnHatch(); });
}

CDlgBarCode::~CDlgBarCode() = default;

int CDlgBarCode::CodePageFromIndex(int index)
{
    return index >= 0 && index < int(std::size(kPages)) ? kPages[index].page : 65001;
}

int CDlgBarCode::IndexFromCodePage(int page)
{
    // Records written before the entries stored 437 and 850 hold the pages of their labels.
    if (page == 1252)
        page = 437;
    else if (page == 28591)
        page = 850;
    for (int i = 0; i < int(std::size(kPages)); ++i)
        if (kPages[i].page == page)
            return i;
    return 7;
}

bool CDlgBarCode::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bLoading = true;
    for (int p = 0; p < 256; ++p)
        AddString(IDC_PEN, QString::number(p));
    SetTexts();
    UpdateForType();
    m_bLoading = false;
    CheckValid();
    return true;
}

void CDlgBarCode::SetTexts()
{
    SetWindowText(gf_Str(QStringLiteral("BARCODE"), QStringLiteral("BarCode")));
    const struct { int id; const char* key; const char* english; } texts[] = {
        {IDC_TEXT_LABEL, "TEXT", "Text"}, {IDC_CHECKNUM, "CHECKNUM", "CheckNum"},
        {IDC_SHOWCHECKNUM, "SHOWCHECKNUM", "ShowCheckNum"}, {IDC_REVERSE, "REVERSE", "Reverse"},
        {IDC_BWREVERSE, "BWREVERSE", "BWReverse"}, {IDC_SHORTPDF, "SHORTPDF417", "Short pdf417"},
        {IDC_POINTMODE, "POINTMODE", "Point mode"}, {IDC_VALID, "VALID", "Valid"},
        {IDC_SHOWTEXT, "SHOWTEXT", "Show Text"}, {IDC_HATCHCHECK, "HATCH", "Hatch"},
        {IDC_CIRCLEMODE, "CIRCLEMODE", "Circle mode"}, {IDC_TILDE, "ENABLETILDE", "Enable ~"},
        {IDC_RECTMODE, "RECTMODE", "Rect. Mode"}, {IDC_INTERHATCH, "USERINTERLINE", "Use Inter Hatch Line"},
        {IDC_FIXED, "FIXEDSIZE", "Fixed Size"}, {IDC_TFIXED, "FIXEDSIZE", "Fixed Size"},
        {IDC_USERTEXT_CHECK, "BARCODEENDEFTEXT", "Enable define text (# is char, ? is del)"},
        {IDC_DELCENTRE, "ENDELCENBLK", "Delete center bar"},
    };
    for (const auto& t : texts)
        SetDlgItemText(t.id, gf_Str(QString::fromLatin1(t.key), QString::fromLatin1(t.english)));
}

void CDlgBarCode::UpdateForType()
{
    const QString type = m_barCode.GetFontName();
    const BarCodeType* t = FindBarCodeType(type);
    const bool matrix = t && t->matrix;
    m_strInfo = t ? HelpText(t->helpKey) : QString();
    SetDlgItemText(IDC_INFO, m_strInfo);
    m_sample = t ? SamplePicture(t->picture, kSampleSize) : QPixmap();
    GetDlgItem<QLabel>(IDC_SAMPLE)->setPixmap(m_sample);

    auto show = [this](std::initializer_list<int> ids, bool on) { ShowWithLabel(ids, on); };
    const bool pdf = type == QLatin1String("PDF417"), user = type == QLatin1String("USER DEFINE");
    const bool dm = type.startsWith(QLatin1String("DATAMATRIX"));
    const bool sized = dm || type == QLatin1String("QRCODE") || type == QLatin1String("MicroQRCODE")
        || type == QLatin1String("CHINESE-SENSIBLE CODE") || type == QLatin1String("GMCODE")
        || type == QLatin1String("AZTECCODE");
    show({IDC_BAR1, IDC_BAR2, IDC_BAR3, IDC_BAR4, IDC_SPACE1, IDC_SPACE2, IDC_SPACE3, IDC_SPACE4, IDC_INTERCHAR,
          IDC_QMID}, !matrix);
    ShowDlgItem(IDC_SCALEGROUP, !matrix);
    show({IDC_BARHEIGHT}, !matrix || pdf);
    show({IDC_BWREVERSE, IDC_COMP, IDC_CODEPAGE}, matrix);
    // Every type's dark areas are filled by lines the beam insets, and a matrix type's
    // neighbouring modules can share them: the fill controls show for all.
    show({IDC_INTERHATCH, IDC_BEAM, IDC_HATCHDIST}, true);
    show({IDC_SHORTPDF}, pdf);
    show({IDC_TILDE}, pdf || dm);
    show({IDC_ROWS, IDC_COLS}, pdf || user);
    show({IDC_LEVEL}, pdf || (sized && type != QLatin1String("MicroQRCODE")));
    show({IDC_SIZE}, sized);
    show({IDC_POINTMODE, IDC_CIRCLEMODE, IDC_RECTMODE}, matrix && !pdf);
    show({IDC_MODULEH}, matrix && !pdf && (m_barCode.Flag(BCF_CIRCLEMODE) || m_barCode.Flag(BCF_RECTMODE)));
    SyncHeightLabel();
    show({IDC_POINTNUM}, IsPointType(type));
    const bool del = dm || type == QLatin1String("QRCODE");
    show({IDC_DELCENTRE, IDC_DELCOUNT}, del);
    EnableDlgItem(IDC_CHECKNUM, !matrix);
    ShowDlgItem(IDC_SHOWTEXT, !user);

    // Linear enables by type.
    if (!matrix && t) {
        const bool ean = type.startsWith(QLatin1String("EAN-")) || type.startsWith(QLatin1String("UPC"));
        const bool c39 = type == QLatin1String("Code 39"), c25 = type == QLatin1String("Code 25");
        const bool c128 = type.contains(QLatin1String("128")), itf = type == QLatin1String("ITF 25");
        const bool cbar = type == QLatin1String("CodaBar");
        EnableDlgItem(IDC_CHECKNUM, c39 || itf);
        EnableDlgItem(IDC_BAR2, c39 || c25 || c128 || itf || cbar);
        EnableDlgItem(IDC_BAR3, c128);
        EnableDlgItem(IDC_BAR4, c128);
        EnableDlgItem(IDC_SPACE2, c39 || c128 || itf || cbar);
        EnableDlgItem(IDC_SPACE3, c128);
        EnableDlgItem(IDC_SPACE4, c128);
        EnableDlgItem(IDC_INTERCHAR, c39 || cbar);
        if (!ean)
            EnableDlgItem(IDC_QMID, false);
    }

    if (user)
        m_barCode.SetFlag(BCF_SHOWTEXT, false);
    // A point count outside the list opens on its first entry, not the nearest.
    if (IsPointType(type) && (m_barCode.m_nPointCount < 1 || m_barCode.m_nPointCount > 5))
        m_barCode.m_nPointCount = 1;
    NormaliseBarCode(m_barCode);

    ResetContent(IDC_CODEPAGE);
    for (const CodePage& p : kPages)
        AddString(IDC_CODEPAGE, gf_Str(QString::fromLatin1(p.key), QString::fromLatin1(p.english)));
    ResetContent(IDC_FONT);
    if (CFontMgr* fm = gf_GetFontMgr())
        for (int i = 0; i < fm->GetFontNumber(); ++i)
            if (!(fm->GetFontAttrib(i) & FONTATTR_BARCODE))
                AddString(IDC_FONT, fm->GetFontName(i));
    ResetContent(IDC_LEVEL);
    for (const QString& l : BarCodeLevels(type))
        AddString(IDC_LEVEL, l);
    // A PDF417 level below 0 is the coder's own choice: no entry is selected and the list says
    // so until the operator picks one.
    const bool autoLevel = pdf && m_barCode.m_nParam[2] < 0;
    GetDlgItem<QComboBox>(IDC_LEVEL)->setPlaceholderText(pdf ? gf_Str(QStringLiteral("AUTO"), QStringLiteral("Auto")) : QString());
    if (autoLevel)
        m_barCode.m_nParam[2] = -1;
    else if (m_barCode.m_nParam[2] < 0 || m_barCode.m_nParam[2] >= GetCount(IDC_LEVEL))
        m_barCode.m_nParam[2] = 0;
    ResetContent(IDC_SIZE);
    AddString(IDC_SIZE, gf_Str(QStringLiteral("SMALLEST"), QStringLiteral("SMALLEST")));
    for (const QString& s : BarCodeSizes(type, gf_Str(QStringLiteral("VERSION"), QStringLiteral("Version"))))
        AddString(IDC_SIZE, s);
    if (m_barCode.m_nParam[3] < 0 || m_barCode.m_nParam[3] >= GetCount(IDC_SIZE))
        m_barCode.m_nParam[3] = 0;
    LoadFields();
    OnShowText();
    // The height's label names what it holds: a diameter only for a type with module shapes in
    // circle mode (a linear type's bars keep their height whatever the record says).
    SetDlgItemText(IDC_HEIGHT_LABEL, matrix && !pdf && m_barCode.Flag(BCF_CIRCLEMODE)
                                             ? gf_Str(QStringLiteral("DIAMETER"), QStringLiteral("Diameter"))
                                             : gf_Str(QStringLiteral("BARHEIGHT"), QStringLiteral("Bar Height")));
}

void CDlgBarCode::ShowWithLabel(std::initializer_list<int> ids, bool on)
{
    for (int id : ids) {
        ShowDlgItem(id, on);
        ShowDlgItem(LabelId(id), on);
        // The compensation's unit never shows.
        if (const int u = UnitId(id); u && u != IDC_COMP_UNIT)
            ShowDlgItem(u, on);
    }
}

void CDlgBarCode::SyncHeightLabel()
{
    const bool on = IsDlgItemVisible(IDC_BARHEIGHT) || IsDlgItemVisible(IDC_MODULEH);
    ShowDlgItem(IDC_HEIGHT_LABEL, on);
    ShowDlgItem(IDC_HEIGHT_UNIT, on);
}

void CDlgBarCode::OnSpin(int id, int delta)
{
    const bool rows = id == IDC_ROWS;
    // Typed values go up to 90; the column arrows stop at 30 for every type.
    const int limit = rows ? 90 : 30;
    StoreFields();
    int& value = m_barCode.m_nParam[rows ? 0 : 1];
    value = std::clamp(value + (delta > 0 ? 1 : -1), 3, limit);
    const bool was = m_bLoading;
    m_bLoading = true;
    SetDlgItemInt(id, value);
    m_bLoading = was;
    CheckValid();
}

void CDlgBarCode::LoadFields()
{
    const bool was = m_bLoading;
    m_bLoading = true;
    GetDlgItem<QPlainTextEdit>(IDC_TEXT)->setPlainText(m_strText);
    for (const DoubleField& d : m_doubles)
        SetDlgItemDouble(d.id, d.ref(m_barCode));
    for (const FlagField& fl : m_flags)
        SetCheck(fl.id, m_barCode.Flag(fl.flag) ? BST_CHECKED : BST_UNCHECKED);
    for (const IntField& in : m_ints)
        SetCheck(in.id, in.ref(m_barCode) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_ROWS, m_barCode.m_nParam[0]);
    SetDlgItemInt(IDC_COLS, m_barCode.m_nParam[1]);
    SetDlgItemInt(IDC_DELCOUNT, m_barCode.m_nDelCount[0]);
    SetDlgItemText(IDC_USERTEXT, m_barCode.GetUserText());
    SetCurSel(IDC_LEVEL, m_barCode.m_nParam[2]);
    SetCurSel(IDC_SIZE, m_barCode.m_nParam[3]);
    SetCurSel(IDC_CODEPAGE, IndexFromCodePage(m_barCode.m_nCodePage));
    SetCurSel(IDC_POINTNUM, m_barCode.m_nPointCount - 1);
    SetCurSel(IDC_PEN, std::clamp(m_barCode.m_nTextPen, 0, 255));
    const int font = FindStringExact(IDC_FONT, m_barCode.GetTextFontName());
    SetCurSel(IDC_FONT, font >= 0 ? font : 0);
    EnableDlgItem(IDC_DELCOUNT, m_barCode.m_nDelCenter != 0);
    m_bLoading = was;
}

bool CDlgBarCode::IsEditable(int id) const
{
    return IsDlgItemVisible(id) && IsDlgItemEnabled(id);
}

void CDlgBarCode::DoDataExchange(CDataExchange* pDX)
{
    // Loading is LoadFields' work; saving refuses a field the operator can edit that is no
    // number or out of its range, with its message and the focus on it.
    if (!pDX->m_bSaveAndValidate)
        return;
    for (const DoubleField& d : m_doubles) {
        if (!IsEditable(d.id))
            continue;
        double v = d.ref(m_barCode);
        DDX_Text(pDX, d.id, v);
        if (const Range* r = RangeOf(d.id))
            DDV_MinMaxDouble(pDX, v, r->min, r->max);
    }
}

bool CDlgBarCode::StoreFields()
{
    m_strText = GetDlgItem<QPlainTextEdit>(IDC_TEXT)->toPlainText();
    // A field that is no number or out of its range keeps the record's value and makes the
    // barcode invalid until it is mended; only fields the operator can edit count.
    bool fieldsOk = true;
    for (const DoubleField& d : m_doubles) {
        bool ok = false;
        const double v = GetDlgItemDouble(d.id, &ok);
        const Range* r = RangeOf(d.id);
        const bool inRange = ok && std::isfinite(v) && (!r || (v >= r->min && v <= r->max));
        if (inRange)
            d.ref(m_barCode) = v;
        else if (IsEditable(d.id))
            fieldsOk = false;
    }
    for (const FlagField& fl : m_flags)
        m_barCode.SetFlag(fl.flag, GetCheck(fl.id) == BST_CHECKED);
    for (const IntField& in : m_ints)
        in.ref(m_barCode) = GetCheck(in.id) == BST_CHECKED ? 1 : 0;
    const int count = GetDlgItemInt(IDC_DELCOUNT);
    m_barCode.m_nDelCount[0] = m_barCode.m_nDelCount[1] = count;
    m_barCode.SetUserText(GetDlgItemText(IDC_USERTEXT));
    // An empty font list keeps the record's font name.
    if (GetCount(IDC_FONT) > 0 && GetCurSel(IDC_FONT) >= 0)
        m_barCode.SetTextFontName(GetItemText(IDC_FONT, GetCurSel(IDC_FONT)));
    // No selection is PDF417's automatic level (see UpdateForType).
    m_barCode.m_nParam[2] = m_barCode.GetFontName() == QLatin1String("PDF417") ? GetCurSel(IDC_LEVEL)
                                                                                : std::max(0, GetCurSel(IDC_LEVEL));
    m_barCode.m_nParam[3] = std::max(0, GetCurSel(IDC_SIZE));
    m_barCode.m_nCodePage = CodePageFromIndex(GetCurSel(IDC_CODEPAGE));
    m_barCode.m_nTextPen = std::max(0, GetCurSel(IDC_PEN));
    m_barCode.m_nParam[0] = GetDlgItemInt(IDC_ROWS);
    m_barCode.m_nParam[1] = GetDlgItemInt(IDC_COLS);
    if (IsPointType(m_barCode.GetFontName()))
        m_barCode.m_nPointCount = GetCurSel(IDC_POINTNUM) + 1;
    NormaliseBarCode(m_barCode);
    return fieldsOk;
}

int CDlgBarCode::CheckValid()
{
    const bool fieldsOk = StoreFields();
    CFontMgr* fm = gf_GetFontMgr();
    const CBarCodeFont* coder = fm ? fm->GetBarCodeFont(m_barCode.GetFontName()) : nullptr;
    if (!coder)
        return 0;
    std::unique_ptr<CBarCodeFont> copy = coder->Copy();
    *copy = m_barCode;
    const int r = fieldsOk ? copy->IsValid(m_strText.trimmed()) : 0;
    SetCheck(IDC_VALID, r ? BST_CHECKED : BST_UNCHECKED);
    return r;
}

void CDlgBarCode::OnOK()
{
    // A refused field has told the operator why and holds the focus.
    if (!UpdateData(true))
        return;
    if (CheckValid()) {
        EndDialog(IDOK);
        return;
    }
    MessageBox(gf_Str(QStringLiteral("BARCODENOTVALID"), QStringLiteral("Current barcode param is not valid!")),
               QString(), MB_OK);
}

void CDlgBarCode::OnShowText()
{
    const bool on = GetCheck(IDC_SHOWTEXT) == BST_CHECKED && m_barCode.GetFontName() != QLatin1String("USER DEFINE");
    for (int id : {IDC_SHOWCHECKNUM, IDC_TEXTH, IDC_TEXTW, IDC_TEXTX, IDC_TEXTY, IDC_TEXTSPACE, IDC_FONT,
                   IDC_HATCHCHECK, IDC_PEN, IDC_TFIXED, IDC_TFIXEDX, IDC_TFIXEDY, IDC_USERTEXT_CHECK, IDC_USERTEXT})
        ShowWithLabel({id}, on);
    ShowDlgItem(IDC_HATCHBTN, on && GetCheck(IDC_HATCHCHECK) == BST_CHECKED);
}

void CDlgBarCode::OnModeCheck(int id)
{
    const bool on = GetCheck(id) == BST_CHECKED;
    if (on)
        for (int other : {IDC_POINTMODE, IDC_CIRCLEMODE, IDC_RECTMODE})
            if (other != id)
                SetCheck(other, BST_UNCHECKED);
    const bool module = on && id != IDC_POINTMODE;
    ShowDlgItem(IDC_MODULEH, module);
    SyncHeightLabel();
    if (module)
        SetDlgItemText(IDC_HEIGHT_LABEL, id == IDC_CIRCLEMODE ? gf_Str(QStringLiteral("DIAMETER"), QStringLiteral("Diameter"))
                                                                  : gf_Str(QStringLiteral("BARHEIGHT"), QStringLiteral("Bar Height")));
    CheckValid();
}

void CDlgBarCode::OnHatch()
{
    CDlgHatch dlg(nullptr);
    dlg.m_nMarkContour = m_barCode.m_nContour;
    for (int i = 0; i < 3; ++i)
        dlg.m_hatchParam[i] = m_barCode.m_hatch[i];
    dlg.m_bShowDelete = 0;
    dlg.m_bUseCfgDefaults = 0;
    const int r = dlg.DoModal();
    if (r != IDOK)
        return;
    m_barCode.m_nContour = dlg.m_nMarkContour;
    for (int i = 0; i < 3; ++i)
        m_barCode.m_hatch[i] = dlg.m_hatchParam[i];
}

bool EditBarCode(QWidget* parent, const QString& type, QString& text, QString& record)
{
    CBarCodeFont rec = CBarCodeFont::InCfgUnit();
    BarCodeFromText(record, rec);
    rec.SetFontName(type);
    CDlgBarCode dlg(parent);
    dlg.m_strText = text;
    dlg.m_barCode = rec;
    if (dlg.DoModal() != IDOK)
        return false;
    text = dlg.m_strText;
    record = BarCodeToText(dlg.m_barCode);
    return true;
}
