#pragma once

// Confirmation before a mark run: question and caption; IDOK (1) to mark, IDCANCEL (2) not to.

#include <QString>

class QWidget;

int gf_StartMarkDlg(const QString& question, const QString& caption, QWidget* owner = nullptr);
