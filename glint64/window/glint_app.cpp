/*
 * Creates the main window over the shared settings and profile and answers the one command the
 * application handles itself. InitInstance passes the frame a callback into OnCommand. It has the
 * view load the settings before the window is first shown.
 */
#include "glint64/window/glint_app.h"

#include "glint64/window/about_dlg.h"
#include "glint64/window/commands.h"
#include "glint64/window/glint_icon.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/main_frame.h"

CGlintApp::CGlintApp(std::unique_ptr<CProfile> profile) : m_profile(std::move(profile)) {}

CGlintApp::~CGlintApp() = default;

bool CGlintApp::InitInstance() {
    // The callback captures this, and the frame it is given to is owned by m_frame.
    m_frame = std::make_unique<CMainFrame>(m_settings, *m_profile,
                                           [this](int id) { return OnCommand(id); });
    m_frame->setWindowIcon(GlintIcon());
    // Settings are loaded here, before the window is shown and first painted.
    m_frame->View()->OnInitialUpdate(m_frame.get());
    m_frame->setWindowTitle(QString::fromLatin1(Caption));
    m_frame->show();
    return true;
}

bool CGlintApp::OnCommand(int id) {
    // Any other command returns false, meaning the application did not handle it.
    if (id != ID_APP_ABOUT) return false;
    CAboutDlg dialog(m_frame.get());
    // exec runs a modal loop and returns only after the box is closed.
    dialog.exec();
    return true;
}
