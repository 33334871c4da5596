// CSettingsDlg: the modeless settings dialog of the live converter.
//
// It never writes the settings record or the conversion choices itself:
// after every change it hands a copy of the whole record and a copy of the
// whole choices, with the change made, to the apply step of their owner, so
// the live picture follows at once; OK hands the edited copies back a last
// time. Showing it keeps a copy of the record and of the choices as they
// were; Cancel, Escape and the close box hand those copies back instead.
// "Save defaults" writes the record and the choices in force to the profile
// and closes as OK.
//
// A group at the bottom edits the conversion choices of the modes that pick
// colours perceptually (matching, palette, dither, fixed background).
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "glint64/engine/conversion_choices.h"
#include "glint64/engine/profile.h"
#include "glint64/engine/settings.h"

class CColorBtn;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // Control numbers of the dialog's controls.
    enum ControlId {
        IDC_GAMMA = 1000,
        IDC_ENABLE_GAMMA = 1001,
        IDC_OPTIMIZE_BORDER = 1016,
        IDC_CONTRAST = 1017,
        IDC_CONTRAST_VALUE = 1018,
        IDC_ENABLE_CONTRAST = 1019,
        IDC_BRIGHTNESS = 1020,
        IDC_BRIGHTNESS_VALUE = 1021,
        IDC_INVERT = 1022,
        IDC_ENABLE_SATURATION = 1023,
        IDC_COLOR_D020 = 1024,
        IDC_SAVE_DEFAULTS = 1025,
        IDC_COLOR_D021 = 1026,
        IDC_COLOR_D800 = 1027,
        IDC_COLOR_MULTI01 = 1028,
        IDC_COLOR_MULTI10 = 1029,
        IDC_COLOR_MULTI11 = 1030,
        IDC_SATURATION = 1031,
        IDC_SATURATION_PERCENT = 1033,
        IDC_SATURATION_MAX = 1034,
        IDC_CONTRAST_CAPTION = 1035,
        IDC_BRIGHTNESS_CAPTION = 1036,
        IDC_MATCH = 1040,
        IDC_PALETTE = 1041,
        IDC_DITHER_KIND = 1042,
        IDC_FIXED_BACKGROUND = 1043,
        IDOK_BUTTON = 1,
        IDCANCEL_BUTTON = 2,
    };

    // What the controls hold between reads and writes; the record changes
    // only through the apply step.
    struct DialogData {
        double gamma = 1.0;
        int enableGamma = 0;
        int contrast = 0;
        int enableContrast = 0;
        int brightness = 0;
        int invert = 0;
        int enableSaturation = 0;
        int saturation = 0;
        int saturationChoice = 0;  // 0: the percentage, 1: "Maximum (slow)"
        int optimizeBorder = 0;
    };

    // What the dialog hands its owner: a whole record and whole conversion
    // choices to put in force (and repaint the live view with).
    using Apply = std::function<void(const CSettingsFields&, const CConversionChoices&)>;

    // `settings` and `choices` are the record and the conversion choices in
    // force, which the dialog reads, `profile` receives "Save defaults",
    // `apply` is the owner's step that puts a record and choices in force.
    // Created hidden.
    CSettingsDlg(const CSettings& settings, const CConversionChoices& choices, CProfile& profile,
                 Apply apply, QWidget* owner);
    ~CSettingsDlg() override;

    // The Settings command: keeps a copy of the record and of the choices,
    // fills the controls from them, shows the dialog and activates it.
    void ShowAndActivate();

    // Hands the owner the record in force with the dialog data in it (gamma
    // corrected, CorrectedGamma), and the edited choices. The colour buttons
    // hand over their own picks.
    void ApplyToSettings();

    const DialogData& Data() const { return m_data; }
    // The edited copy of the conversion choices.
    const CConversionChoices& Choices() const { return m_choices; }
    // The control with the given number (tests, screenshots).
    QWidget* Control(int id) const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void OnShowWindow(bool show);

    // Controls -> dialog data. A gamma that is no number or out of range is
    // reported only when `report` is set (the gamma field's own handler and
    // OK); the other controls are read in any case. False when the gamma is
    // not valid.
    bool ReadControls(bool report);
    // Dialog data -> controls.
    void WriteControls();

    void OnContrastMoved();
    void OnBrightnessMoved();
    void OnSaturationMoved();
    void OnEnableGamma();
    void OnEnableContrast();
    void OnEnableSaturation();
    void OnSaturationChoice();
    void OnReadAndApply();
    void OnGammaChanged();
    void OnSaveDefaults();
    // A conversion choice changed: into the edited copy, handed to the owner.
    void OnChoiceChanged();
    // Edited choices -> their controls.
    void WriteChoices();

    void SetValueLabel(QLabel* label, int value);
    // The record in force with the dialog data in it: what the view's own
    // commands changed meanwhile stays.
    CSettingsFields Edited() const;
    // Hands the owner `fields` with the edited choices.
    void Hand(const CSettingsFields& fields);

    const CSettings& m_settings;
    const CConversionChoices& m_choicesInForce;
    CProfile& m_profile;
    Apply m_apply;
    DialogData m_data;
    // The record as it was when the dialog was shown, for Cancel.
    std::optional<CSettingsFields> m_original;
    // The choices as the controls hold them, handed on every change; and as
    // they were when the dialog was shown, for Cancel.
    CConversionChoices m_choices;
    std::optional<CConversionChoices> m_originalChoices;
    // Set while the controls are written, so that the change signals this
    // causes do not read half-written controls back.
    bool m_writing = false;

    QLineEdit* m_gamma = nullptr;
    QCheckBox* m_enableGamma = nullptr;
    QCheckBox* m_enableContrast = nullptr;
    QSlider* m_contrast = nullptr;
    QSlider* m_brightness = nullptr;
    QLabel* m_contrastValue = nullptr;
    QLabel* m_brightnessValue = nullptr;
    QCheckBox* m_enableSaturation = nullptr;
    QRadioButton* m_saturationPercent = nullptr;
    QRadioButton* m_saturationMax = nullptr;
    QButtonGroup* m_saturationChoice = nullptr;
    QSlider* m_saturation = nullptr;
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_optimizeBorder = nullptr;
    QComboBox* m_match = nullptr;
    QComboBox* m_palette = nullptr;
    QComboBox* m_ditherKind = nullptr;
    QCheckBox* m_fixedBackground = nullptr;
    std::array<CColorBtn*, 6> m_colors{};
    std::map<int, QWidget*> m_controls;
};
