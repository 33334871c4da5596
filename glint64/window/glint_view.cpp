#include "glint64/window/glint_view.h"

#include <qdrawutil.h>
#include <QAction>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "common/file_io.h"
#include "common/ui/ui_seam.h"
#include "glint64/engine/conversion_pipeline.h"
#include "glint64/output/bitmap_files.h"
#include "glint64/output/exe_builder.h"
#include "glint64/window/commands.h"
#include "glint64/window/help_dlg.h"
#include "glint64/window/settings_dlg.h"
#include "glint64/window/source_region.h"

CGlintView::CGlintView(CSettings& settings, CProfile& profile, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_profile(profile),
      m_picture(std::make_unique<CPictureBuffer>()),
      m_shown(CPictureBuffer::Width, CPictureBuffer::Height, QImage::Format_RGB32) {
    m_picture->Create(CPictureBuffer::Width, CPictureBuffer::Height);
    m_shown.fill(Qt::black);
    setFixedSize(OuterWidth, OuterHeight);
    // The picture covers every pixel, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

CGlintView::~CGlintView() { m_picture->Release(); }

void CGlintView::OnInitialUpdate(QWidget* owner) {
    m_settingsDlg = new CSettingsDlg(
        m_settings, m_choices, m_profile,
        [this](const CSettingsFields& fields, const CConversionChoices& choices) {
            PutChoices(choices);
            PutSettings(fields);
            if (window()) window()->update();
        },
        owner);
    m_settings.Load(m_profile);
    m_choices.Load(m_profile);
}

void CGlintView::PutSettings(const CSettingsFields& fields) {
    m_settings.SetFields(fields);
    update();
}

void CGlintView::PutChoices(const CConversionChoices& choices) {
    m_choices = choices;
    update();
}

bool CGlintView::OnCommand(int id) {
    switch (id) {
    case ID_MODE_HIRES:
    case ID_MODE_MULTICOLOUR:
    case ID_MODE_MULTICOLOUR_INTERLACED:
    case ID_MODE_FLI:
    case ID_MODE_FLI_INTERLACED:
    case ID_MODE_HIRES_CELLS:
    case ID_MODE_MULTICOLOUR_CELLS: {
        CSettingsFields fields = m_settings.Fields();
        fields.Mode = id;
        PutSettings(fields);
        return true;
    }
    case ID_SOURCE_TOP:
    case ID_SOURCE_BOTTOM:
    case ID_SOURCE_LEFT:
    case ID_SOURCE_RIGHT: {
        CSettingsFields fields = m_settings.Fields();
        fields.Location = id;
        PutSettings(fields);
        return true;
    }
    case ID_DITHERING: {
        CSettingsFields fields = m_settings.Fields();
        fields.Dithering = !fields.Dithering;
        PutSettings(fields);
        return true;
    }
    case ID_SETTINGS:
        if (m_settingsDlg) {
            if (!m_settingsDlg->isVisible()) PlaceSettingsDialog();
            m_settingsDlg->ShowAndActivate();
        }
        return true;
    case ID_SAVE_BITMAPS: OnSaveBitmaps(); return true;
    case ID_SAVE_EXECUTABLE: OnSaveExecutable(); return true;
    case ID_HELP: OnHelp(); return true;
    default: return false;
    }
}

void CGlintView::OnUpdateCommandUI(int id, QAction* action) {
    if (ModeCodeOf(id) != ModeNone)
        action->setChecked(m_settings.Mode == id);
    else if (id >= ID_SOURCE_BOTTOM && id <= ID_SOURCE_TOP)
        action->setChecked(m_settings.Location == id);
    else if (id == ID_DITHERING)
        action->setChecked(m_settings.Dithering);
    else
        return;
    update();
}

bool CGlintView::event(QEvent* e) {
    if (e->type() == WM_REDRAW_VIEW) {
        update();
        return true;
    }
    return QWidget::event(e);
}

void CGlintView::GrabAndConvert() {
    const QPoint origin = SourceRegionOrigin(m_settings.Location, mapToGlobal(QPoint(0, 0)),
                                             window()->frameGeometry());
    m_lastOrigin = origin;
    const CGrabSource& source = m_source ? *m_source : m_desktop;
    m_picture->Grab(source, origin.x(), origin.y(), CPictureBuffer::Width, CPictureBuffer::Height);
    if (!m_source && m_desktop.LastGrabEmpty() && !m_saidUnreadable) {
        m_saidUnreadable = true;
        // Not from inside the paint handler: the box runs its own loop.
        QTimer::singleShot(0, this, &CGlintView::SayDesktopUnreadable);
    }
    const C64Mode mode = ModeCodeOf(m_settings.Mode);
    const CConvertOptions live = m_choices.OptionsFor(mode, m_settings, true);
    m_liveWasQuick = live.fast;
    if (m_liveWasQuick && m_picture->Is320x200()) {
        const std::size_t bytes = std::size_t(CPictureBuffer::Pixels) * 4;
        m_grabbed.assign(m_picture->m_pBits, m_picture->m_pBits + bytes);
        m_grabbedSettings = m_settings.Fields();
        m_grabbedOptions = m_choices.OptionsFor(mode, m_settings, false);
    }
    m_picture->SetConvertOptions(live);
    AdjustAndConvert(*m_picture, m_settings);
}

const CPictureBuffer& CGlintView::PictureToSave() {
    if (!m_liveWasQuick || !m_picture->Is320x200() ||
        m_grabbed.size() != std::size_t(CPictureBuffer::Pixels) * 4)
        return *m_picture;
    // A fresh picture each time, so that nothing carries over from an
    // earlier save.
    m_toSave = std::make_unique<CPictureBuffer>();
    if (!m_toSave->Create(CPictureBuffer::Width, CPictureBuffer::Height)) return *m_picture;
    std::copy(m_grabbed.begin(), m_grabbed.end(), m_toSave->m_pBits);
    m_toSave->SetConvertOptions(m_grabbedOptions);
    AdjustAndConvert(*m_toSave, CSettings(m_grabbedSettings));
    return *m_toSave;
}

void CGlintView::paintEvent(QPaintEvent*) {
    ++m_paintCount;
    GrabAndConvert();
    if (m_picture->Is320x200()) {
        // The picture is stored bottom row first; the image top row first.
        constexpr std::size_t rowBytes = CPictureBuffer::Width * 4;
        for (int y = 0; y < CPictureBuffer::Height; ++y)
            std::memcpy(m_shown.scanLine(y), m_picture->PixelAt(0, y), rowBytes);
    } else {
        m_shown.fill(Qt::black);
    }
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), true);
    // Drawn 1:1 in window units; on a screen with a whole-number device
    // pixel ratio above 1 each C64 pixel becomes a square of whole device
    // pixels (no smoothing).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(Edge, Edge, CPictureBuffer::Width, CPictureBuffer::Height), m_shown);
}

void CGlintView::PlaceSettingsDialog() {
    // Left to itself the dialog would open centred over the window, which
    // puts it over the region beside it: the picture would show the dialog.
    // Where the user put it stays, as long as it covers neither the window
    // nor the region (the source side may have changed since).
    QWidget* frame = window();
    const QRect outer = frame->frameGeometry();
    const QRect region(SourceRegionOrigin(m_settings.Location, mapToGlobal(QPoint(0, 0)), outer),
                       QSize(CPictureBuffer::Width, CPictureBuffer::Height));
    const QRect now = m_settingsDlg->frameGeometry();
    if (m_settingsDlgPlaced && !now.intersects(outer) && !now.intersects(region)) return;
    m_settingsDlgPlaced = true;
    // Until the dialog was first shown its frame is not known; the window
    // manager draws it like the main window's.
    const QSize decoration = now.size() != m_settingsDlg->size()
                                 ? now.size() - m_settingsDlg->size()
                                 : outer.size() - frame->size();
    const QSize dialog = m_settingsDlg->size() + decoration;
    const QScreen* screen = frame->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(outer.topLeft(), dialog);
    m_settingsDlg->move(SettingsDialogOrigin(m_settings.Location, outer, dialog, area));
}

QString CGlintView::AskFileName() {
    return ui::seam().saveFileName(window(), QStringLiteral("Save As"), QString(),
                                   QStringLiteral("C64 data files (*.prg);;All files (*.*)"));
}

bool CGlintView::WriteFileOrSay(const QString& name, const std::vector<std::uint8_t>& bytes) {
    // The file appears only when complete; a failure leaves an existing file
    // as it was.
    if (common::write_file_safely(QFile::encodeName(name).toStdString(), bytes)) return true;
    ui::seam().message(window(), QMessageBox::Critical, QString(),
                       QStringLiteral("Error creating file!"));
    return false;
}

void CGlintView::OnSaveBitmaps() {
    // Writes what the last repaint converted; nothing is grabbed again.
    const C64Mode mode = ModeCodeOf(m_settings.Mode);
    const int files = BitmapFileCount(mode);
    if (files == 0) {
        // No mode chosen (a damaged profile): there is no C64 picture to save.
        ui::seam().beep();
        return;
    }
    // Every file is built before the first dialog: the view may repaint
    // while a dialog is open (uncovered, or moved), and that repaint's grab
    // can hold the dialog itself. Both files of interlaced FLI come from the
    // same conversion.
    std::vector<std::vector<std::uint8_t>> contents;
    const CPictureBuffer& picture = PictureToSave();
    for (int i = 0; i < files; ++i) contents.push_back(BuildBitmapFile(picture, mode, i));
    for (const std::vector<std::uint8_t>& bytes : contents) {
        const QString name = AskFileName();
        if (name.isEmpty()) return;
        if (!WriteFileOrSay(name, bytes)) return;
    }
}

void CGlintView::OnSaveExecutable() {
    std::vector<std::uint8_t> program;
    if (!BuildC64Executable(PictureToSave(), m_settings, program)) {
        ui::seam().beep();
        return;
    }
    const QString name = AskFileName();
    if (name.isEmpty()) return;
    WriteFileOrSay(name, program);
}

void CGlintView::OnHelp() {
    CHelpDlg dialog(window());
    dialog.exec();
}

void CGlintView::SayDesktopUnreadable() {
    ui::seam().message(
        window(), QMessageBox::Information, QStringLiteral("Glint64"),
        QStringLiteral("The desktop cannot be read here, so the picture stays black.\n\n"
                       "Wayland sessions do not let ordinary programs copy the screen. "
                       "Start Glint64 on XWayland (run it with QT_QPA_PLATFORM=xcb) "
                       "or log in to an X11 session."));
}
