#include "properties/PortGrid.h"

#include <QGridLayout>
#include <QLabel>

QGridLayout* gf_PortGridLayout(const std::function<QWidget*(int port)>& make)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    for (int k = 0; k < 16; ++k) {
        const int row = k < 8 ? 0 : 2;
        const int col = 7 - k % 8;
        grid->addWidget(make(k), row, col, Qt::AlignHCenter);
        auto* label = new QLabel(QString::number(k));
        grid->addWidget(label, row + 1, col, Qt::AlignHCenter);
    }
    return grid;
}
