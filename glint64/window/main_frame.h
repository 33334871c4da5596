// CMainFrame: the converter's one window.
//
// Fixed size, always on top, no minimise or maximise box: a menu bar over
// the live view and nothing else. It owns the menus and the key table, turns
// both into numbered commands and routes them: the view first, then the
// window's own move commands, then the application (About, Exit). Every move
// of the window posts the view a redraw, so the picture follows a drag.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <functional>

#include "glint64/engine/profile.h"
#include "glint64/engine/settings.h"

class QAction;
class QMenu;
class CGlintView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // `appCommands` receives the commands neither the view nor the window
    // handles; it returns true for those it ran.
    CMainFrame(CSettings& settings, CProfile& profile, std::function<bool(int)> appCommands = {});
    ~CMainFrame() override;

    CGlintView* View() const { return m_view; }
    // The menu item of a command, or nullptr.
    QAction* Action(int id) const { return m_actions.value(id); }

    // Runs a numbered command.
    void OnCommand(int id);

protected:
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const QString& text, bool checkable = false);
    // Sets the check marks of a menu's items as it opens.
    void UpdateMenu(QMenu* menu);

    CGlintView* m_view;
    std::function<bool(int)> m_appCommands;
    QMap<int, QAction*> m_actions;
};
