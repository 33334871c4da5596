// CGlintApp: the live converter's application object.
//
// Owns the settings record and the profile it is kept in, creates the main
// window at start-up and handles the About command.
#pragma once

#include <memory>

#include "glint64/engine/profile.h"
#include "glint64/engine/settings.h"

class CMainFrame;

class CGlintApp {
public:
    static constexpr const char* Caption = "Glint64 0.1 beta 3";

    explicit CGlintApp(std::unique_ptr<CProfile> profile);
    ~CGlintApp();

    // Creates the window and its view, loads the settings, sets the caption
    // and shows the window. False when the program should end.
    bool InitInstance();

    // The commands that reach the application: About.
    bool OnCommand(int id);

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CSettings& Settings() { return m_settings; }

private:
    CSettings m_settings;
    std::unique_ptr<CProfile> m_profile;
    std::unique_ptr<CMainFrame> m_frame;
};
