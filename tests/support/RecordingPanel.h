#pragma once

// A docked panel that records what its bar hands it: every entity notification, with the bar's
// caption as it stood when the notification arrived.

#include "core/DockPanel.h"

#include <QString>

#include <vector>

class RecordingPanel : public CDockPanel
{
public:
    struct Note
    {
        int msg;
        quintptr wParam;
        quintptr lParam;
        QString barCaption;
    };

    explicit RecordingPanel(int idd) : CDockPanel(idd) {}

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override
    {
        const QWidget* bar = parentWidget();
        notes.push_back({msg, wParam, lParam, bar ? bar->windowTitle() : QString()});
    }
    void SetTexts() override {}

    std::vector<Note> notes;
};
