#include "platform/fennix/vector/CssColour.h"

#include "platform/fennix/vector/VecBuilder.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view Trimmed(std::string_view t)
{
    while (!t.empty() && IsBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

std::string Lower(std::string_view t)
{
    std::string out(t);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// #rgb, #rgba, #rrggbb, #rrggbbaa (the digits after '#').
bool Hex(std::string_view digits, QColor& colour)
{
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    std::array<int, 8> d{};
    for (size_t k = 0; k < n; ++k) {
        const char c = char(std::tolower(static_cast<unsigned char>(digits[k])));
        if (c >= '0' && c <= '9')
            d[k] = c - '0';
        else if (c >= 'a' && c <= 'f')
            d[k] = c - 'a' + 10;
        else
            return false;
    }
    const bool shortForm = n <= 4;
    const auto channel = [&](size_t k) { return shortForm ? d[k] * 17 : d[2 * k] * 16 + d[2 * k + 1]; };
    colour = QColor(channel(0), channel(1), channel(2), n == 4 || n == 8 ? channel(3) : 255);
    return true;
}

// One value of a colour function: a number, and whether it was a percentage or carried an
// angle's unit (the unit's degrees for one).
struct Value
{
    double v = 0;
    bool percent = false;
    double degreesPerUnit = 0;   // 0: no unit
};

bool ParseValue(std::string_view t, Value& out)
{
    static const struct { const char* unit; double degrees; } ANGLES[] = {
        {"deg", 1.0}, {"grad", 0.9}, {"rad", 180.0 / std::numbers::pi}, {"turn", 360.0}};
    if (!t.empty() && t.back() == '%') {
        out.percent = true;
        t.remove_suffix(1);
    } else {
        const std::string lower = Lower(t);
        for (const auto& a : ANGLES) {
            const std::string_view unit(a.unit);
            if (lower.size() > unit.size() && lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0) {
                out.degreesPerUnit = a.degrees;
                t.remove_suffix(unit.size());
                break;
            }
        }
    }
    return CVecBuilder::ToNumber(t, out.v);
}

// The values between the brackets, split at commas, blanks and the slash before an alpha.
bool Values(std::string_view inside, std::vector<Value>& out)
{
    size_t i = 0;
    while (i < inside.size()) {
        if (IsBlank(inside[i]) || inside[i] == ',' || inside[i] == '/') {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < inside.size() && !IsBlank(inside[e]) && inside[e] != ',' && inside[e] != '/')
            ++e;
        Value v;
        if (out.size() >= 4 || !ParseValue(inside.substr(i, e - i), v))
            return false;
        out.push_back(v);
        i = e;
    }
    return out.size() == 3 || out.size() == 4;
}

double Alpha(const std::vector<Value>& v)
{
    if (v.size() < 4)
        return 1.0;
    return Clamp01(v[3].percent ? v[3].v / 100.0 : v[3].v);
}

// CSS's conversion of a hue (turns) at a lightness and saturation (0 to 1).
double HueToRgb(double m1, double m2, double h)
{
    h -= std::floor(h);
    if (h * 6 < 1)
        return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1)
        return m2;
    if (h * 3 < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

bool Function(const std::string& name, std::string_view inside, QColor& colour)
{
    std::vector<Value> v;
    if (!Values(inside, v))
        return false;
    if (name == "rgb" || name == "rgba") {
        double c[3];
        for (int k = 0; k < 3; ++k) {
            if (v[size_t(k)].degreesPerUnit != 0)
                return false;
            c[k] = Clamp01(v[size_t(k)].percent ? v[size_t(k)].v / 100.0 : v[size_t(k)].v / 255.0);
        }
        colour.setRgbF(float(c[0]), float(c[1]), float(c[2]), float(Alpha(v)));
        return true;
    }
    if (name == "hsl" || name == "hsla") {
        if (v[0].percent || !v[1].percent || !v[2].percent)
            return false;
        const double h = v[0].v * (v[0].degreesPerUnit != 0 ? v[0].degreesPerUnit : 1.0) / 360.0;
        const double s = Clamp01(v[1].v / 100.0), l = Clamp01(v[2].v / 100.0);
        const double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s, m1 = l * 2 - m2;
        colour.setRgbF(float(Clamp01(HueToRgb(m1, m2, h + 1.0 / 3.0))), float(Clamp01(HueToRgb(m1, m2, h))),
                       float(Clamp01(HueToRgb(m1, m2, h - 1.0 / 3.0))), float(Alpha(v)));
        return true;
    }
    return false;
}

} // namespace

bool ParseCssColour(std::string_view text, QColor& colour)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    if (text.front() == '#')
        return Hex(text.substr(1), colour);
    const size_t open = text.find('(');
    if (open != std::string_view::npos) {
        if (text.back() != ')')
            return false;
        const std::string name = Lower(Trimmed(text.substr(0, open)));
        return Function(name, text.substr(open + 1, text.size() - open - 2), colour);
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return false;
    const std::string name = Lower(text);
    if (name == "transparent") {
        colour = QColor(0, 0, 0, 0);
        return true;
    }
    // Qt knows the same list of keywords (SVG's, which CSS took as its extended colours).
    const QColor named = QColor::fromString(QString::fromStdString(name));
    if (!named.isValid())
        return false;
    colour = named;
    return true;
}
