// CGlintView: the live view, the converter's C64 picture.
//
// A 324 x 204 widget: a 2-pixel sunken edge around the 320 x 200 picture.
// Every repaint grabs the region beside the window, runs the engine's
// adjustments and conversion on it with the current settings and draws the
// result 1:1. The view also handles the picture and settings commands (mode,
// source location, dithering, save, settings, help) and keeps their check
// marks.
#pragma once

#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "glint64/engine/conversion_choices.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/profile.h"
#include "glint64/engine/settings.h"
#include "glint64/window/desktop_grab_source.h"

class QAction;
class CSettingsDlg;

class CGlintView : public QWidget {
    Q_OBJECT
public:
    // Posted to the view when the window moves: repaint once the queue is
    // empty, so a drag redraws at its intermediate positions.
    static constexpr QEvent::Type WM_REDRAW_VIEW = QEvent::Type(QEvent::User + 1);

    static constexpr int Edge = 2;
    static constexpr int OuterWidth = CPictureBuffer::Width + 2 * Edge;
    static constexpr int OuterHeight = CPictureBuffer::Height + 2 * Edge;

    CGlintView(CSettings& settings, CProfile& profile, QWidget* parent);
    ~CGlintView() override;

    // Once the window exists, before it is first shown: creates the hidden
    // settings dialog (owned by `owner`) and loads the settings.
    void OnInitialUpdate(QWidget* owner);

    // Runs a command the view handles; false for any other.
    bool OnCommand(int id);
    // Sets the check mark of a mode, location or dithering item and asks for
    // a repaint (called when a menu showing them opens).
    void OnUpdateCommandUI(int id, QAction* action);

    // Where the picture comes from; the desktop unless a test sets another
    // (not owned; nullptr for the desktop).
    void SetGrabSource(const CGrabSource* source) { m_source = source; }

    // What the last repaint did: its count, the region's top-left corner
    // and the picture as converted.
    int PaintCount() const { return m_paintCount; }
    QPoint LastGrabOrigin() const { return m_lastOrigin; }
    const CPictureBuffer& Picture() const { return *m_picture; }
    CSettingsDlg* SettingsDialog() const { return m_settingsDlg; }

    // Matching, palette, dither and background of the perceptual modes,
    // loaded with the settings and edited by the settings dialog.
    const CConversionChoices& Choices() const { return m_choices; }

    // One repaint's work without drawing: grab, adjust and convert.
    void GrabAndConvert();

    // The one way the window changes the settings record: puts `fields` in
    // force and repaints. The view's mode, location and dithering commands
    // and the settings dialog all come through here.
    void PutSettings(const CSettingsFields& fields);
    // The one way the window changes the conversion choices: puts `choices`
    // in force and repaints. The settings dialog comes through here.
    void PutChoices(const CConversionChoices& choices);

    // The picture the save commands write: the last repaint's, converted
    // again with the best colour search when the repaint used the quicker
    // one of the live view (the same grab, settings and choices).
    const CPictureBuffer& PictureToSave();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnSaveBitmaps();
    void OnSaveExecutable();
    void OnHelp();
    // Asks for a file name with the save dialog; empty when cancelled.
    QString AskFileName();
    // Writes a whole file through a temporary file; shows "Error creating
    // file!" and returns false when it cannot.
    bool WriteFileOrSay(const QString& name, const std::vector<std::uint8_t>& bytes);
    void SayDesktopUnreadable();
    // Puts the settings dialog beside the window, away from the region.
    void PlaceSettingsDialog();

    CSettings& m_settings;
    CProfile& m_profile;
    CSettingsDlg* m_settingsDlg = nullptr;  // owned by its owner window
    CConversionChoices m_choices;
    std::unique_ptr<CPictureBuffer> m_picture;
    // The last repaint's grab before any adjustment, with its settings and
    // options, kept while the live view uses the quicker search; and the
    // picture converted from it for the last save.
    std::vector<std::uint8_t> m_grabbed;
    CSettingsFields m_grabbedSettings;
    CConvertOptions m_grabbedOptions;
    bool m_liveWasQuick = false;
    std::unique_ptr<CPictureBuffer> m_toSave;
    QImage m_shown;  // the converted picture, top row first
    CDesktopGrabSource m_desktop;
    const CGrabSource* m_source = nullptr;
    int m_paintCount = 0;
    QPoint m_lastOrigin;
    bool m_saidUnreadable = false;
    bool m_settingsDlgPlaced = false;
};
