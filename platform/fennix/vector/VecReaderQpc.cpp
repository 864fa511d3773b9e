#include "platform/fennix/vector/VecReaderQpc.h"

#include "platform/fennix/vector/VecBuilder.h"

#include <string_view>

int CVecReaderQpc::Read(const QByteArray& data, CVecBuilder& b, int& error)
{
    const std::string_view s(data.constData(), size_t(data.size()));
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string_view::npos)
            e = s.size();
        std::string_view line = s.substr(i, e - i);
        i = e + 1;
        size_t k = 0;
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r'))
            ++k;
        if (k == line.size() || line[k] == '#')
            continue;
        line.remove_prefix(k);
        size_t sep = 0;
        while (sep < line.size() && line[sep] != ' ' && line[sep] != '\t' && line[sep] != ',')
            ++sep;
        double x = 0, y = 0;
        std::string_view rest = sep < line.size() ? line.substr(sep + 1) : std::string_view();
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == ','))
            rest.remove_prefix(1);
        if (!CVecBuilder::ToNumber(line.substr(0, sep), x) || !CVecBuilder::ToNumber(rest, y)
            || !b.AddPoint(Pt2d(x, y))) {
            error = VECERR_DAMAGED;
            b.Fail();
            return 0;
        }
    }
    return 1;
}
