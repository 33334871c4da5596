#include "glint64/window/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>

#include "glint64/window/about_dlg.h"
#include "glint64/window/commands.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/settings_dlg.h"

CMainFrame::CMainFrame(CSettings& settings, CProfile& profile, std::function<bool(int)> appCommands)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                               Qt::CustomizeWindowHint),
      m_view(new CGlintView(settings, profile, this)),
      m_appCommands(std::move(appCommands)) {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    AddCommand(file, ID_SAVE_BITMAPS, QStringLiteral("Save C64 &bitmap(s)\tCtrl+B"));
    AddCommand(file, ID_SAVE_EXECUTABLE, QStringLiteral("&Save C64 executable    \tCtrl+S"));
    file->addSeparator();
    AddCommand(file, ID_APP_EXIT, QStringLiteral("E&xit"));

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    QMenu* mode = options->addMenu(QStringLiteral("Mode\t1-7"));
    AddCommand(mode, ID_MODE_HIRES, QStringLiteral("Hires\t(2 colours)"), true);
    AddCommand(mode, ID_MODE_MULTICOLOUR, QStringLiteral("Multicolour\t(4 colours)"), true);
    AddCommand(mode, ID_MODE_MULTICOLOUR_INTERLACED,
               QStringLiteral("Multicolour interlaced\t(4 colours)"), true);
    AddCommand(mode, ID_MODE_FLI, QStringLiteral("FLI\t(16 colours)"), true);
    AddCommand(mode, ID_MODE_FLI_INTERLACED, QStringLiteral("FLI interlaced\t(16 colours)"), true);
    AddCommand(mode, ID_MODE_HIRES_CELLS, QStringLiteral("Hires cells\t(2 of 16 a cell)"), true);
    AddCommand(mode, ID_MODE_MULTICOLOUR_CELLS,
               QStringLiteral("Multicolour cells\t(3 of 16 a cell + 1)"), true);
    QMenu* location = options->addMenu(QStringLiteral("Source &location    \tCtrl+arrows"));
    AddCommand(location, ID_SOURCE_TOP, QStringLiteral("&Top"), true);
    AddCommand(location, ID_SOURCE_BOTTOM, QStringLiteral("&Bottom"), true);
    AddCommand(location, ID_SOURCE_LEFT, QStringLiteral("&Left"), true);
    AddCommand(location, ID_SOURCE_RIGHT, QStringLiteral("&Right"), true);
    AddCommand(options, ID_DITHERING, QStringLiteral("&Dithering\tCtrl+D"), true);
    options->addSeparator();
    AddCommand(options, ID_SETTINGS, QStringLiteral("&Settings\tCtrl+O"));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    AddCommand(help, ID_HELP, QStringLiteral("&Help\tF1"));
    help->addSeparator();
    AddCommand(help, ID_APP_ABOUT, QStringLiteral("&About C64Glint..."));

    for (QMenu* menu : {options, mode, location})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });

    setCentralWidget(m_view);
    // The window is exactly the menu bar over the view and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_view->setFocus();
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() { qApp->removeEventFilter(this); }

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, bool checkable) {
    // The key hints are part of the item texts; the keys themselves come
    // from the key table (see eventFilter), not from shortcuts of the items.
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::UpdateMenu(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->data().isValid()) m_view->OnUpdateCommandUI(action->data().toInt(), action);
}

void CMainFrame::OnCommand(int id) {
    if (m_view->OnCommand(id)) return;
    const MoveStep step = MoveStepOf(id);
    if (step.dx || step.dy) {
        // No limit: the window may go partly or wholly off the screen.
        move(pos() + QPoint(step.dx, step.dy));
        return;
    }
    if (m_appCommands && m_appCommands(id)) return;
    if (id == ID_APP_EXIT) close();
}

void CMainFrame::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    QCoreApplication::postEvent(m_view, new QEvent(CGlintView::WM_REDRAW_VIEW));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Keys count while this window is active and no menu is open; a menu
    // bar being worked with the keyboard keeps its arrows.
    if (QApplication::activePopupWidget() || qobject_cast<QMenuBar*>(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    QWidget* top = widget->window();
    if (top == this) {
        if (const int command = AcceleratorCommand(key->key(), key->modifiers())) {
            OnCommand(command);
            return true;
        }
    }
    // F1 asks for help from this window and from the program's dialogs (the
    // settings and the About box); the Help box itself is help already.
    const bool ours = top == this || top == static_cast<QWidget*>(m_view->SettingsDialog()) ||
                      dynamic_cast<CAboutDlg*>(top);
    if (ours && HelpRequested(key->key(), key->modifiers())) {
        OnCommand(ID_HELP);
        return true;
    }
    return false;
}
