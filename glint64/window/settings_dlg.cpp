#include "glint64/window/settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QStyleOptionButton>
#include <QValidator>
#include <charconv>
#include <cmath>
#include <string>

#include "common/ui/dialog_units.h"
#include "common/ui/ui_seam.h"
#include "glint64/window/color_btn.h"

namespace {

// A check box whose text wraps onto several lines, top-aligned beside the
// box; a click anywhere on it toggles it.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        box.moveTop(0);
        opt.rect = box;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        const int gap = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
        const QRect textRect = rect().adjusted(box.right() + 1 + gap, 0, 0, 0);
        style()->drawItemText(&p, textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                              palette(), isEnabled(), text(), QPalette::WindowText);
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Accepts any text, turned into upper case as it is typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// The gamma text as a number: optional spaces and sign, digits with an
// optional fraction and exponent, nothing else. Infinity and NaN are no
// numbers here.
bool ParseGamma(const QString& text, double& value) {
    std::string s = text.trimmed().toStdString();
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

QString GammaText(double gamma) { return QString::number(gamma, 'g', 15); }

}  // namespace

CSettingsDlg::CSettingsDlg(const CSettings& settings, const CConversionChoices& choices,
                           CProfile& profile, Apply apply, QWidget* owner)
    : QDialog(owner),
      m_settings(settings),
      m_choicesInForce(choices),
      m_profile(profile),
      m_apply(std::move(apply)),
      m_choices(choices) {
    setWindowTitle(QStringLiteral("Settings"));
    // Caption, close box and a fixed frame; no help button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    setFont(ui::DialogFont());
    CreateControls();
    // The first write, before anything is shown, applies nothing.
    WriteControls();
    WriteChoices();
}

CSettingsDlg::~CSettingsDlg() = default;

QWidget* CSettingsDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CSettingsDlg::CreateControls() {
    const ui::DialogUnits du(font());
    setFixedSize(du.size(275, 262));

    auto place = [&](QWidget* w, int x, int y, int cx, int cy, int id = 0) {
        w->setGeometry(du.rect(x, y, cx, cy));
        if (id) m_controls[id] = w;
        return w;
    };
    auto label = [&](const char* text, Qt::Alignment align, int x, int y, int cx, int cy,
                     int id = 0) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setAlignment(align | Qt::AlignTop);
        place(l, x, y, cx, cy, id);
        return l;
    };
    auto slider = [&](int x, int y, int cx, int cy, int id) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setTickPosition(QSlider::NoTicks);
        place(s, x, y, cx, cy, id);
        return s;
    };
    // Check boxes and radio buttons take the width their text needs when that
    // is more than the layout gives: this desktop's indicator is wider than
    // the classic one, and the layout leaves room to their right.
    auto widen = [](QAbstractButton* b) {
        if (b->sizeHint().width() > b->width()) b->resize(b->sizeHint().width(), b->height());
    };
    auto check = [&](const char* text, int x, int y, int cx, int cy, int id) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        place(c, x, y, cx, cy, id);
        widen(c);
        return c;
    };
    auto etchedLine = [&](int x, int y, int cx, int cy) {
        auto* f = new QFrame(this);
        f->setFrameShape(QFrame::VLine);
        f->setFrameShadow(QFrame::Sunken);
        place(f, x, y, cx, cy);
    };

    // Group boxes first, so that they lie below the controls they frame.
    auto group = [&](const char* title, int x, int y, int cx, int cy) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        place(g, x, y, cx, cy);
    };
    group("Source", 4, 1, 214, 114);
    group("Destination", 4, 118, 266, 97);
    group("Hires", 142, 124, 122, 27);
    group("Multicolor", 142, 153, 122, 58);
    group("Colours per cell (the cell modes) and per line (perceptual FLI)", 4, 218, 266, 41);

    m_enableGamma = check("Enable gamma correction:", 10, 13, 93, 8, IDC_ENABLE_GAMMA);
    m_gamma = new QLineEdit(this);
    place(m_gamma, 108, 12, 19, 12, IDC_GAMMA);
    m_enableContrast = check("Enable", 10, 27, 36, 8, IDC_ENABLE_CONTRAST);
    m_contrast = slider(70, 38, 145, 11, IDC_CONTRAST);
    m_brightness = slider(70, 51, 145, 11, IDC_BRIGHTNESS);
    m_enableSaturation = check("Enable Saturation", 10, 65, 69, 8, IDC_ENABLE_SATURATION);
    m_saturationPercent = new QRadioButton(QStringLiteral("blabla"), this);
    place(m_saturationPercent, 38, 78, 32, 8, IDC_SATURATION_PERCENT);
    m_saturation = slider(71, 78, 145, 11, IDC_SATURATION);
    m_saturationMax = new QRadioButton(QStringLiteral("Maximum (slow)"), this);
    place(m_saturationMax, 38, 91, 65, 8, IDC_SATURATION_MAX);
    widen(m_saturationMax);
    m_saturationChoice = new QButtonGroup(this);
    m_saturationChoice->addButton(m_saturationPercent, 0);
    m_saturationChoice->addButton(m_saturationMax, 1);
    m_invert = check("Invert", 10, 103, 36, 8, IDC_INVERT);

    int CSettingsFields::*const targets[6] = {&CSettingsFields::d020,    &CSettingsFields::d021,
                                              &CSettingsFields::d800,    &CSettingsFields::MULTI01,
                                              &CSettingsFields::MULTI10, &CSettingsFields::MULTI11};
    const int colorIds[6] = {IDC_COLOR_D020,    IDC_COLOR_D021,    IDC_COLOR_D800,
                             IDC_COLOR_MULTI01, IDC_COLOR_MULTI10, IDC_COLOR_MULTI11};
    const int colorAt[6][2] = {{75, 130},  {75, 149},  {206, 133},
                               {206, 161}, {206, 177}, {206, 193}};
    for (int i = 0; i < 6; ++i) {
        m_colors[size_t(i)] = new CColorBtn(this);
        place(m_colors[size_t(i)], colorAt[i][0], colorAt[i][1], 52, 15, colorIds[i]);
        // A pick goes to the owner in a copy of the record, which repaints the
        // window that shows the picture.
        connect(m_colors[size_t(i)], &CColorBtn::Picked, this,
                [this, field = targets[i]](int index) {
                    CSettingsFields fields = m_settings.Fields();
                    fields.*field = index;
                    Hand(fields);
                });
    }
    m_optimizeBorder = new WrappingCheckBox(
        QStringLiteral("optimize border colour in FLI and IFLI for better picture quality"), this);
    place(m_optimizeBorder, 15, 177, 115, 17, IDC_OPTIMIZE_BORDER);
    // Tab reaches it after the two colours on the left, before the right ones.
    QWidget::setTabOrder(m_colors[1], m_optimizeBorder);
    QWidget::setTabOrder(m_optimizeBorder, m_colors[2]);

    // The conversion choices, in the order of their name tables.
    auto combo = [&](std::initializer_list<const char*> items, int x, int y, int cx, int id) {
        auto* c = new QComboBox(this);
        for (const char* item : items) c->addItem(QString::fromUtf8(item));
        place(c, x, y, cx, 12, id);
        connect(c, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnChoiceChanged);
        return c;
    };
    m_match = combo({"Classic", "Perceptual"}, 48, 228, 64, IDC_MATCH);
    m_palette = combo({"Glint", "Pepto", "Colodore"}, 160, 228, 64, IDC_PALETTE);
    m_ditherKind = combo({"Best for the mode", "Classic", "Floyd-Steinberg", "Atkinson",
                          "Bayer 4 x 4", "Bayer 8 x 8", "Blue noise"},
                         48, 243, 76, IDC_DITHER_KIND);
    m_fixedBackground = check("Fixed background ($D021)", 132, 245, 100, 8, IDC_FIXED_BACKGROUND);
    connect(m_fixedBackground, &QCheckBox::clicked, this, &CSettingsDlg::OnChoiceChanged);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, 221, 20, 50, 14, IDOK_BUTTON);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, 221, 38, 50, 14, IDCANCEL_BUTTON);
    auto* save = new QPushButton(QStringLiteral("Save defaults"), this);
    place(save, 221, 57, 50, 15, IDC_SAVE_DEFAULTS);

    label("-", Qt::AlignHCenter, 80, 30, 8, 8)->setEnabled(false);
    m_contrastValue = label("Static", Qt::AlignRight, 56, 38, 12, 8, IDC_CONTRAST_VALUE);
    label("Brightness", Qt::AlignRight, 18, 51, 35, 8, IDC_BRIGHTNESS_CAPTION);
    m_brightnessValue = label("Static", Qt::AlignRight, 56, 51, 12, 8, IDC_BRIGHTNESS_VALUE);
    label("Contrast", Qt::AlignRight, 18, 38, 35, 8, IDC_CONTRAST_CAPTION);
    label("Border ($D020)", Qt::AlignRight, 17, 134, 50, 8);
    label("Backgr. ($D021)", Qt::AlignRight, 12, 152, 55, 8);
    etchedLine(142, 33, 1, 4);
    label("+", Qt::AlignLeft, 199, 30, 8, 8)->setEnabled(false);
    label("Picture ($D800)", Qt::AlignRight, 149, 136, 50, 8);
    label("Picture (%01)", Qt::AlignRight, 154, 165, 42, 8);
    label("Picture (%10)", Qt::AlignRight, 154, 181, 42, 8);
    label("Picture (%11)", Qt::AlignRight, 154, 196, 42, 8);
    label("-", Qt::AlignHCenter, 81, 69, 8, 8)->setEnabled(false);
    etchedLine(110, 72, 1, 4);
    label("+", Qt::AlignLeft, 199, 69, 8, 8)->setEnabled(false);
    label("FLI match", Qt::AlignRight, 8, 230, 37, 8);
    label("Palette", Qt::AlignRight, 120, 230, 37, 8);
    label("Dither", Qt::AlignRight, 8, 245, 37, 8);

    m_contrast->setRange(SettingsRange::ContrastMin, SettingsRange::ContrastMax);
    m_brightness->setRange(SettingsRange::BrightnessMin, SettingsRange::BrightnessMax);
    m_saturation->setRange(SettingsRange::SaturationMin, SettingsRange::SaturationMax);

    // Tab order follows the order the controls were made in (with the FLI
    // border switch moved in among the colours, above); the group boxes and
    // labels take no focus.
    connect(m_contrast, &QSlider::valueChanged, this, &CSettingsDlg::OnContrastMoved);
    connect(m_brightness, &QSlider::valueChanged, this, &CSettingsDlg::OnBrightnessMoved);
    connect(m_saturation, &QSlider::valueChanged, this, &CSettingsDlg::OnSaturationMoved);
    connect(m_enableGamma, &QCheckBox::clicked, this, &CSettingsDlg::OnEnableGamma);
    connect(m_enableContrast, &QCheckBox::clicked, this, &CSettingsDlg::OnEnableContrast);
    connect(m_enableSaturation, &QCheckBox::clicked, this, &CSettingsDlg::OnEnableSaturation);
    connect(m_saturationPercent, &QRadioButton::clicked, this, &CSettingsDlg::OnSaturationChoice);
    connect(m_saturationMax, &QRadioButton::clicked, this, &CSettingsDlg::OnSaturationChoice);
    connect(m_optimizeBorder, &QCheckBox::clicked, this, &CSettingsDlg::OnReadAndApply);
    connect(m_invert, &QCheckBox::clicked, this, &CSettingsDlg::OnReadAndApply);
    connect(m_gamma, &QLineEdit::textChanged, this, &CSettingsDlg::OnGammaChanged);
    // The gamma field takes what is typed in upper case, before the text
    // changes, so each key press is one change (and at most one message).
    m_gamma->setValidator(new UpperCaseValidator(m_gamma));
    connect(save, &QPushButton::clicked, this, &CSettingsDlg::OnSaveDefaults);
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSettingsDlg::reject);
}

bool CSettingsDlg::ReadControls(bool report) {
    bool valid = true;
    double gamma = 0;
    if (!ParseGamma(m_gamma->text(), gamma)) {
        valid = false;
        if (report) {
            ui::seam().message(this, QMessageBox::Warning, QStringLiteral("Glint"),
                               QStringLiteral("Please enter a number."));
        }
    } else {
        m_data.gamma = gamma;
        if (gamma < kGammaEntryMin || gamma > kGammaMax) {
            valid = false;
            if (report) {
                ui::seam().message(this, QMessageBox::Warning, QStringLiteral("Glint"),
                                   QStringLiteral("Please enter a number between %1 and %2.")
                                       .arg(GammaText(kGammaEntryMin), GammaText(kGammaMax)));
            }
        }
    }
    if (!valid && report) {
        m_gamma->setFocus();
        m_gamma->selectAll();
    }
    m_data.enableGamma = m_enableGamma->isChecked() ? 1 : 0;
    m_data.contrast = m_contrast->value();
    m_data.enableContrast = m_enableContrast->isChecked() ? 1 : 0;
    m_data.brightness = m_brightness->value();
    m_data.invert = m_invert->isChecked() ? 1 : 0;
    m_data.enableSaturation = m_enableSaturation->isChecked() ? 1 : 0;
    m_data.saturation = m_saturation->value();
    m_data.saturationChoice = m_saturationChoice->checkedId();
    m_data.optimizeBorder = m_optimizeBorder->isChecked() ? 1 : 0;
    return valid;
}

void CSettingsDlg::WriteControls() {
    m_writing = true;
    const QString gamma = GammaText(m_data.gamma);
    if (m_gamma->text() != gamma) m_gamma->setText(gamma);
    m_enableGamma->setChecked(m_data.enableGamma != 0);
    m_contrast->setValue(m_data.contrast);
    m_enableContrast->setChecked(m_data.enableContrast != 0);
    m_brightness->setValue(m_data.brightness);
    m_invert->setChecked(m_data.invert != 0);
    m_enableSaturation->setChecked(m_data.enableSaturation != 0);
    m_saturation->setValue(m_data.saturation);
    // A choice other than 0 or 1 (from a damaged profile) checks neither.
    QAbstractButton* choice = m_saturationChoice->button(m_data.saturationChoice);
    if (choice) {
        choice->setChecked(true);
    } else if (QAbstractButton* checked = m_saturationChoice->checkedButton()) {
        m_saturationChoice->setExclusive(false);
        checked->setChecked(false);
        m_saturationChoice->setExclusive(true);
    }
    m_optimizeBorder->setChecked(m_data.optimizeBorder != 0);
    m_writing = false;
}

CSettingsFields CSettingsDlg::Edited() const {
    CSettingsFields f = m_settings.Fields();
    f.Brightness = m_data.brightness;
    f.Contrast = m_data.contrast;
    f.Gamma = m_data.gamma;
    f.EnableGamma = m_data.enableGamma != 0;
    f.EnableContrast = m_data.enableContrast != 0;
    f.Invert = m_data.invert != 0;
    f.EnableSaturation = m_data.enableSaturation != 0;
    f.OptimizeBorderFLI = m_data.optimizeBorder != 0;
    f.Saturation = m_data.saturation;
    f.MaxSaturation = m_data.saturationChoice;
    return f;
}

void CSettingsDlg::Hand(const CSettingsFields& fields) {
    if (m_apply) m_apply(fields, m_choices);
}

void CSettingsDlg::ApplyToSettings() {
    // The corrected gamma is kept in the dialog data too.
    m_data.gamma = CorrectedGamma(m_data.gamma);
    Hand(Edited());
}

void CSettingsDlg::SetValueLabel(QLabel* label, int value) {
    // The distance from the neutral 50, in 64 bits: no value of an int can
    // overflow it (the sliders hold 0..100, the profile is read into range).
    const long long offset = static_cast<long long>(value) - 50;
    if (offset > 0)
        label->setText(QStringLiteral("+%1").arg(offset));
    else if (offset < 0)
        label->setText(QStringLiteral("-%1").arg(-offset));
    else
        label->setText(QStringLiteral("0"));
}

// The slider handlers run for every new thumb position, so the value labels
// and the live picture follow a drag.
void CSettingsDlg::OnContrastMoved() {
    if (m_writing) return;
    ReadControls(false);
    SetValueLabel(m_contrastValue, m_data.contrast);
    ApplyToSettings();
}

void CSettingsDlg::OnBrightnessMoved() {
    if (m_writing) return;
    ReadControls(false);
    SetValueLabel(m_brightnessValue, m_data.brightness);
    ApplyToSettings();
}

void CSettingsDlg::OnSaturationMoved() {
    if (m_writing) return;
    ReadControls(false);
    m_saturationPercent->setText(QStringLiteral("%1%").arg(m_data.saturation));
    ApplyToSettings();
}

void CSettingsDlg::OnEnableGamma() {
    if (m_writing) return;
    ReadControls(false);
    m_gamma->setEnabled(m_data.enableGamma != 0);
    WriteControls();
    ApplyToSettings();
}

void CSettingsDlg::OnEnableContrast() {
    if (m_writing) return;
    ReadControls(false);
    const bool on = m_data.enableContrast != 0;
    for (int id : {IDC_CONTRAST_CAPTION, IDC_BRIGHTNESS_CAPTION, IDC_CONTRAST_VALUE,
                   IDC_BRIGHTNESS_VALUE, IDC_CONTRAST, IDC_BRIGHTNESS})
        Control(id)->setEnabled(on);
    WriteControls();
    ApplyToSettings();
}

void CSettingsDlg::OnEnableSaturation() {
    if (m_writing) return;
    ReadControls(false);
    const bool on = m_data.enableSaturation != 0;
    m_saturationPercent->setEnabled(on);
    m_saturationMax->setEnabled(on);
    m_saturation->setEnabled(on);
    WriteControls();
    ApplyToSettings();
}

void CSettingsDlg::OnSaturationChoice() {
    if (m_writing) return;
    // Goes by the saturation switch as last read: with saturation off the
    // choice leaves the slider alone.
    if (m_data.enableSaturation == 0) return;
    ReadControls(false);
    m_saturation->setEnabled(m_data.saturationChoice != 1);
    WriteControls();
    ApplyToSettings();
}

void CSettingsDlg::OnReadAndApply() {
    if (m_writing) return;
    ReadControls(false);
    ApplyToSettings();
}

void CSettingsDlg::OnGammaChanged() {
    if (m_writing) return;
    // Reports a bad number at once, also when the field has just been
    // emptied; the gamma in force stays or is corrected into range.
    ReadControls(true);
    ApplyToSettings();
}

void CSettingsDlg::WriteChoices() {
    const bool writing = m_writing;
    m_writing = true;
    m_match->setCurrentIndex(int(m_choices.match));
    m_palette->setCurrentIndex(int(m_choices.palette));
    m_ditherKind->setCurrentIndex(m_choices.dither + 1);  // BestDither is the first item
    m_fixedBackground->setChecked(m_choices.fixedBackground);
    m_writing = writing;
}

void CSettingsDlg::OnChoiceChanged() {
    if (m_writing) return;
    m_choices.match = MatchRule(m_match->currentIndex());
    m_choices.palette = PaletteId(m_palette->currentIndex());
    m_choices.dither = m_ditherKind->currentIndex() - 1;
    m_choices.fixedBackground = m_fixedBackground->isChecked();
    // The record in force goes with the edited choices; the live picture
    // follows them.
    Hand(m_settings.Fields());
}

void CSettingsDlg::OnSaveDefaults() {
    if (!m_settings.Save(m_profile) || !m_choicesInForce.Save(m_profile)) {
        ui::seam().message(this, QMessageBox::Warning, QStringLiteral("Glint"),
                           QStringLiteral("The defaults could not be saved."));
        return;
    }
    ReadControls(false);
    accept();
}

void CSettingsDlg::accept() {
    // OK keeps the dialog open while the gamma is not valid.
    if (!ReadControls(true)) return;
    // The edited copies, as the controls last applied them, are the record
    // and the choices now.
    m_data.gamma = CorrectedGamma(m_data.gamma);
    Hand(Edited());
    m_original.reset();
    m_originalChoices.reset();
    QDialog::accept();
}

void CSettingsDlg::reject() {
    // The edited copies are dropped: the record and the choices go back to
    // what they were when the dialog was shown.
    m_choices = m_originalChoices.value_or(m_choicesInForce);
    WriteChoices();
    Hand(m_original.value_or(m_settings.Fields()));
    m_original.reset();
    m_originalChoices.reset();
    QDialog::reject();
}

void CSettingsDlg::ShowAndActivate() {
    show();
    raise();
    activateWindow();
}

void CSettingsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only showing by the program counts; the desktop showing the window
    // again (after the owner was minimised) takes no new backup.
    if (!event->spontaneous()) OnShowWindow(true);
}

void CSettingsDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) OnShowWindow(false);
}

void CSettingsDlg::OnShowWindow(bool show) {
    if (show) {
        m_original = m_settings.Fields();
        m_originalChoices = m_choicesInForce;
        m_choices = m_choicesInForce;
    }
    WriteChoices();
    const CSettings& s = m_settings;
    m_data.gamma = s.Gamma;
    m_data.enableGamma = s.EnableGamma ? 1 : 0;
    m_data.contrast = s.Contrast;
    m_data.enableContrast = s.EnableContrast ? 1 : 0;
    m_data.brightness = s.Brightness;
    m_data.invert = s.Invert ? 1 : 0;
    m_data.enableSaturation = s.EnableSaturation ? 1 : 0;
    m_data.saturation = s.Saturation;
    m_data.saturationChoice = s.MaxSaturation;
    m_data.optimizeBorder = s.OptimizeBorderFLI ? 1 : 0;
    const int colors[6] = {s.d020, s.d021, s.d800, s.MULTI01, s.MULTI10, s.MULTI11};
    for (size_t i = 0; i < m_colors.size(); ++i) m_colors[i]->SetColorIndex(colors[i]);
    WriteControls();
    // The value labels show the positions just written.
    SetValueLabel(m_contrastValue, m_data.contrast);
    SetValueLabel(m_brightnessValue, m_data.brightness);
    m_saturationPercent->setText(QStringLiteral("%1%").arg(m_data.saturation));
    OnEnableGamma();
    OnEnableContrast();
    OnEnableSaturation();
    OnSaturationChoice();
}
