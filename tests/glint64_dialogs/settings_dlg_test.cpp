// The settings dialog against a settings record in memory: layout, value
// labels, enabling, the gamma checks, Cancel, OK and "Save defaults".
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>
#include <memory>

#include "common/ui/dialog_units.h"
#include "common/ui/ui_seam.h"
#include "glint64/engine/mode_codes.h"
#include "glint64/window/settings_dlg.h"

namespace {

// Records the message boxes instead of showing them.
class RecordingSeam : public ui::Seam {
public:
    // Only the message text is kept; the parent, icon and title are dropped, so the tests compare
    // bare strings, and nothing is shown that would block a test.
    void message(QWidget*, QMessageBox::Icon, const QString&, const QString& text) override {
        messages << text;
    }
    void beep() override { ++beeps; }
    QStringList messages;
    int beeps = 0;
};

// A profile that refuses every write.
class ReadOnlyProfile : public CMemoryProfile {
public:
    // Every integer write reports failure, which is how saveDefaultsFails makes "Save defaults"
    // fail without touching real storage.
    bool WriteProfileInt(const char*, const char*, int) override { return false; }
};

using Id = CSettingsDlg;

// A dialog over a freshly loaded record and the default choices, with an
// apply step that puts both in force and counts.
struct Harness {
    // Members are destroyed in reverse order, so dlg, declared last, goes first: the dialog never
    // outlives the profile, record and choices it was built over. Owner, which is passed as the
    // dialog's parent, outlives it too.
    CMemoryProfile profile;
    CSettings settings;
    CConversionChoices choices;
    // Counts calls of the apply step. Showing applies as well, so tests take a "before" count
    // after showing and compare the difference.
    int applies = 0;
    QWidget owner;
    std::unique_ptr<CSettingsDlg> dlg;

    Harness() {
        // The record is loaded before the dialog is built over it, so the dialog starts from the
        // profile's values.
        settings.Load(profile);
        // The apply lambda captures this. That stays valid because the QWidget member makes
        // Harness neither copyable nor movable.
        dlg = std::make_unique<CSettingsDlg>(
            settings, choices, profile,
            [this](const CSettingsFields& fields, const CConversionChoices& handed) {
                // The fields go back into the same record the dialog was given, so tests read
                // results straight from h.settings. The choices are overwritten whole on every
                // apply.
                settings.SetFields(fields);
                choices = handed;
                ++applies;
            },
            &owner);
    }
    // qobject_cast gives null when the id names a control of another type. A wrong type in a test
    // therefore shows up as a null pointer rather than a bad cast.
    template <typename T>
    T* control(int id) const {
        return qobject_cast<T*>(dlg->Control(id));
    }
    // setText puts the whole string in as a single change, so a gamma text arrives as one edit and
    // should yield exactly one apply, whatever its length.
    void setGamma(const QString& text) const {
        auto* edit = control<QLineEdit>(Id::IDC_GAMMA);
        edit->setText(text);
    }
};

}  // namespace

class SettingsDlgTest : public QObject {
    Q_OBJECT

    RecordingSeam m_seam;

private slots:
    // Runs before every test function and every data row. Resetting the recorder keeps messages
    // and beeps from one row out of the next.
    void init() {
        m_seam = RecordingSeam();
        ui::setSeam(&m_seam);
    }
    // Clears the global seam, so nothing outside the test functions reports into the recorder.
    void cleanup() { ui::setSeam(nullptr); }

    // Building the dialog alone must neither show it nor call the apply step.
    void createdHiddenWithoutApplying() {
        Harness h;
        QVERIFY(!h.dlg->isVisible());
        QCOMPARE(h.dlg->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(h.applies, 0);
    }

    // Places and sizes in dialog units, turned into pixels from the dialog
    // font.
    void layout_data() {
        // Each row gives a control id, its rectangle in dialog units and, for buttons only, the
        // expected caption.
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("gamma switch")
            << int(Id::IDC_ENABLE_GAMMA) << QRect(10, 13, 93, 8) << "Enable gamma correction:";
        QTest::newRow("gamma") << int(Id::IDC_GAMMA) << QRect(108, 12, 19, 12) << "";
        QTest::newRow("contrast") << int(Id::IDC_CONTRAST) << QRect(70, 38, 145, 11) << "";
        QTest::newRow("saturation") << int(Id::IDC_SATURATION) << QRect(71, 78, 145, 11) << "";
        QTest::newRow("maximum") << int(Id::IDC_SATURATION_MAX) << QRect(38, 91, 65, 8)
                                 << "Maximum (slow)";
        QTest::newRow("border colour") << int(Id::IDC_COLOR_D020) << QRect(75, 130, 52, 15) << "";
        // newRow takes the name literally, so "%11" is safe here. addRow would treat it as a
        // format.
        QTest::newRow("multicolour %11")
            << int(Id::IDC_COLOR_MULTI11) << QRect(206, 193, 52, 15) << "";
        QTest::newRow("optimize") << int(Id::IDC_OPTIMIZE_BORDER) << QRect(15, 177, 115, 17)
                                  << "optimize border colour in FLI and IFLI for better picture "
                                     "quality";
        QTest::newRow("match") << int(Id::IDC_MATCH) << QRect(48, 228, 64, 12) << "";
        QTest::newRow("dither") << int(Id::IDC_DITHER_KIND) << QRect(48, 243, 76, 12) << "";
        QTest::newRow("fixed background") << int(Id::IDC_FIXED_BACKGROUND)
                                          << QRect(132, 245, 100, 8) << "Fixed background ($D021)";
        QTest::newRow("OK") << int(Id::IDOK_BUTTON) << QRect(221, 20, 50, 14) << "OK";
        QTest::newRow("Save defaults")
            << int(Id::IDC_SAVE_DEFAULTS) << QRect(221, 57, 50, 15) << "Save defaults";
    }
    // Every row also checks the dialog's own size, 275 by 262 units, before checking its control.
    void layout() {
        QFETCH(int, id);
        QFETCH(QRect, units);
        QFETCH(QString, text);
        Harness h;
        const ui::DialogUnits du(h.dlg->font());
        QCOMPARE(h.dlg->size(), du.size(275, 262));
        QWidget* w = h.dlg->Control(id);
        QVERIFY(w);
        // The units are converted with the same font-based scale as the dialog, so the expected
        // pixels follow whatever font the test platform gives.
        const QRect expected = du.rect(units.x(), units.y(), units.width(), units.height());
        QCOMPARE(w->pos(), expected.topLeft());
        // Position and height are exact for every control. Only the width has an exception.
        QCOMPARE(w->height(), expected.height());
        // Check boxes and radio buttons may grow to the right to show their
        // whole text; everything else has the layout's width.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            QVERIFY(w->width() >= expected.width());
        else
            QCOMPARE(w->width(), expected.width());
        // Captions are compared only for buttons. Rows for sliders, combos, edits and colour
        // buttons carry "" and are not checked.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) QCOMPARE(b->text(), text);
    }

    // Tab visits the controls in the order of the layout table: the FLI
    // border switch between the two Destination colours on the left and
    // the colours on the right.
    void tabOrder() {
        Harness h;
        // Only these controls are checked. Other widgets in the focus chain, such as labels or the
        // colour buttons' helpers, are passed over.
        const QList<int> order = {Id::IDC_ENABLE_GAMMA,
                                  Id::IDC_GAMMA,
                                  Id::IDC_ENABLE_CONTRAST,
                                  Id::IDC_CONTRAST,
                                  Id::IDC_BRIGHTNESS,
                                  Id::IDC_ENABLE_SATURATION,
                                  Id::IDC_SATURATION_PERCENT,
                                  Id::IDC_SATURATION,
                                  Id::IDC_SATURATION_MAX,
                                  Id::IDC_INVERT,
                                  Id::IDC_COLOR_D020,
                                  Id::IDC_COLOR_D021,
                                  Id::IDC_OPTIMIZE_BORDER,
                                  Id::IDC_COLOR_D800,
                                  Id::IDC_COLOR_MULTI01,
                                  Id::IDC_COLOR_MULTI10,
                                  Id::IDC_COLOR_MULTI11,
                                  Id::IDC_MATCH,
                                  Id::IDC_PALETTE,
                                  Id::IDC_DITHER_KIND,
                                  Id::IDC_FIXED_BACKGROUND,
                                  Id::IDOK_BUTTON,
                                  Id::IDCANCEL_BUTTON,
                                  Id::IDC_SAVE_DEFAULTS};
        QList<int> visited;
        QWidget* w = h.dlg->Control(Id::IDC_ENABLE_GAMMA);
        // The focus chain is circular, so the walk stops once every listed control has been met or
        // after 64 steps. A control that is never reached leaves visited short, and the compare
        // fails.
        for (int i = 0; i < 64 && visited.size() < order.size(); ++i, w = w->nextInFocusChain())
            for (int id : order)
                if (h.dlg->Control(id) == w && !visited.contains(id)) visited << id;
        QCOMPARE(visited, order);
    }

    // The value labels follow the sliders; each move applies.
    void valueLabels_data() {
        // Contrast and brightness labels show the slider value minus 50 with a sign, for example
        // 73 gives "+23" and 10 gives "-40". The saturation label shows the raw value with a
        // percent sign.
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // Each tuple pairs a slider with its label and a row-name prefix, which addRow formats
        // into the row name through %s.
        for (auto [slider, label, name] :
             {std::tuple{int(Id::IDC_CONTRAST), int(Id::IDC_CONTRAST_VALUE), "contrast"},
              std::tuple{int(Id::IDC_BRIGHTNESS), int(Id::IDC_BRIGHTNESS_VALUE), "brightness"}}) {
            QTest::addRow("%s 73", name) << slider << label << 73 << "+23";
            QTest::addRow("%s 10", name) << slider << label << 10 << "-40";
            QTest::addRow("%s 0", name) << slider << label << 0 << "-50";
            QTest::addRow("%s 100", name) << slider << label << 100 << "+50";
        }
        QTest::newRow("saturation 250")
            << int(Id::IDC_SATURATION) << int(Id::IDC_SATURATION_PERCENT) << 250 << "250%";
        QTest::newRow("saturation 0")
            << int(Id::IDC_SATURATION) << int(Id::IDC_SATURATION_PERCENT) << 0 << "0%";
    }
    void valueLabels() {
        QFETCH(int, slider);
        QFETCH(int, label);
        QFETCH(int, value);
        QFETCH(QString, text);
        Harness h;
        // The record is only read into the controls when the dialog is shown, so labels are
        // checked after showing.
        h.dlg->ShowAndActivate();
        QWidget* l = h.dlg->Control(label);
        // The saturation "label" is the percent radio button, whose caption carries the value, so
        // both label kinds must be read.
        auto textOf = [&] {
            if (auto* q = qobject_cast<QLabel*>(l)) return q->text();
            return qobject_cast<QAbstractButton*>(l)->text();
        };
        // Shown with the fresh record: the neutral positions.
        QCOMPARE(textOf(), slider == Id::IDC_SATURATION ? QString("100%") : QString("0"));
        const int before = h.applies;
        // A single setValue must both update the label and apply once.
        h.control<QSlider>(slider)->setValue(value);
        QCOMPARE(textOf(), text);
        QCOMPARE(h.applies, before + 1);
        // The record stores the raw slider value, not the signed offset on the label: 73 is stored
        // as 73 while "+23" is shown.
        const int stored = slider == Id::IDC_CONTRAST     ? h.settings.Contrast
                           : slider == Id::IDC_BRIGHTNESS ? h.settings.Brightness
                                                          : h.settings.Saturation;
        QCOMPARE(stored, value);
        h.control<QSlider>(slider)->setValue(50);
        // Returning to 50 must drop the sign. Saturation is skipped because 50 would read "50%".
        if (slider != Id::IDC_SATURATION) QCOMPARE(textOf(), QString("0"));
    }

    // Enabling when shown, from the record.
    void enablingOnShow_data() {
        QTest::addColumn<bool>("gamma");
        QTest::addColumn<bool>("contrast");
        QTest::addColumn<bool>("saturation");
        QTest::addColumn<int>("maximum");
        // sliderEnabled is true only when saturation is on and the percent radio button is chosen
        // (maximum 0).
        QTest::addColumn<bool>("sliderEnabled");
        QTest::newRow("all off") << false << false << false << 0 << false;
        QTest::newRow("all on, percent") << true << true << true << 0 << true;
        QTest::newRow("saturation on, maximum") << false << true << true << 1 << false;
        QTest::newRow("saturation off, maximum") << true << false << false << 1 << false;
    }
    void enablingOnShow() {
        QFETCH(bool, gamma);
        QFETCH(bool, contrast);
        QFETCH(bool, saturation);
        QFETCH(int, maximum);
        QFETCH(bool, sliderEnabled);
        Harness h;
        // The record is changed before showing, so showing must read these values rather than any
        // copy taken at construction.
        h.settings.EnableGamma = gamma;
        h.settings.EnableContrast = contrast;
        h.settings.EnableSaturation = saturation;
        h.settings.MaxSaturation = maximum;
        h.dlg->ShowAndActivate();
        QCOMPARE(h.dlg->Control(Id::IDC_GAMMA)->isEnabled(), gamma);
        // The single contrast switch governs both the contrast and the brightness caption, value
        // label and slider.
        for (int id : {Id::IDC_CONTRAST_CAPTION, Id::IDC_BRIGHTNESS_CAPTION, Id::IDC_CONTRAST_VALUE,
                       Id::IDC_BRIGHTNESS_VALUE, Id::IDC_CONTRAST, Id::IDC_BRIGHTNESS})
            QCOMPARE(h.dlg->Control(id)->isEnabled(), contrast);
        QCOMPARE(h.dlg->Control(Id::IDC_SATURATION_PERCENT)->isEnabled(), saturation);
        QCOMPARE(h.dlg->Control(Id::IDC_SATURATION_MAX)->isEnabled(), saturation);
        QCOMPARE(h.dlg->Control(Id::IDC_SATURATION)->isEnabled(), sliderEnabled);
        QCOMPARE(h.control<QRadioButton>(Id::IDC_SATURATION_MAX)->isChecked(), maximum == 1);
        // Showing applies the record unchanged.
        QVERIFY(h.applies > 0);
        QCOMPARE(h.settings.EnableSaturation, saturation);
        QCOMPARE(h.settings.MaxSaturation, maximum);
    }

    // Ticking "Enable Saturation" enables the slider even with the maximum
    // chosen; a click on a radio button disables it again.
    void saturationSwitches() {
        Harness h;
        // With the maximum chosen, the slider starts disabled even though the test then turns
        // saturation on.
        h.settings.MaxSaturation = 1;
        h.dlg->ShowAndActivate();
        auto* slider = h.dlg->Control(Id::IDC_SATURATION);
        QVERIFY(!slider->isEnabled());
        // Saturation starts off in a fresh record, so this click turns it on.
        h.control<QCheckBox>(Id::IDC_ENABLE_SATURATION)->click();
        QVERIFY(h.settings.EnableSaturation);
        QVERIFY(slider->isEnabled());
        // Clicking the already chosen maximum still disables the slider and keeps MaxSaturation at
        // 1.
        h.control<QRadioButton>(Id::IDC_SATURATION_MAX)->click();
        QVERIFY(!slider->isEnabled());
        QCOMPARE(h.settings.MaxSaturation, 1);
        h.control<QRadioButton>(Id::IDC_SATURATION_PERCENT)->click();
        QVERIFY(slider->isEnabled());
        QCOMPARE(h.settings.MaxSaturation, 0);
        // Unticking disables the slider whichever radio button is chosen.
        h.control<QCheckBox>(Id::IDC_ENABLE_SATURATION)->click();
        QVERIFY(!slider->isEnabled());
        QVERIFY(!h.settings.EnableSaturation);
    }

    void checkBoxesApply() {
        Harness h;
        h.dlg->ShowAndActivate();
        const int before = h.applies;
        // Invert starts off, so one click turns it on.
        h.control<QCheckBox>(Id::IDC_INVERT)->click();
        QVERIFY(h.settings.Invert);
        // "Optimize border" starts on in a fresh record, so one click turns it off.
        h.control<QCheckBox>(Id::IDC_OPTIMIZE_BORDER)->click();
        QVERIFY(!h.settings.OptimizeBorderFLI);
        // Ticking gamma must also enable its field. Each of the three clicks applies once.
        h.control<QCheckBox>(Id::IDC_ENABLE_GAMMA)->click();
        QVERIFY(h.settings.EnableGamma);
        QVERIFY(h.dlg->Control(Id::IDC_GAMMA)->isEnabled());
        QCOMPARE(h.applies, before + 3);
    }

    // Gamma as typed: the value applied and the message shown.
    void gamma_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("applied");
        QTest::addColumn<QString>("message");
        // Zero is taken without a message but applied as 0.1. Out-of-range values are clamped and
        // reported: -1 becomes 0.1, and 3.5 becomes 3.0.
        QTest::newRow("0") << "0" << 0.1 << "";
        QTest::newRow("3") << "3" << 3.0 << "";
        QTest::newRow("1.5") << "1.5" << 1.5 << "";
        // What the field holds half-way through typing 3.5 or .5.
        QTest::newRow("3.") << "3." << 3.0 << "";
        QTest::newRow(".5") << ".5" << 0.5 << "";
        // Surrounding spaces and an exponent are accepted: 2E-1 is 0.2.
        QTest::newRow("spaces, exponent") << " 2E-1 " << 0.2 << "";
        QTest::newRow("3.5") << "3.5" << 3.0 << "Please enter a number between 0 and 3.";
        QTest::newRow("-1") << "-1" << 0.1 << "Please enter a number between 0 and 3.";
        // Text that is not a number leaves the previous gamma of 2.0 in force, but still counts as
        // one apply.
        QTest::newRow("empty") << "" << 2.0 << "Please enter a number.";
        QTest::newRow("letters") << "X" << 2.0 << "Please enter a number.";
        QTest::newRow("trailing junk") << "1.2.3" << 2.0 << "Please enter a number.";
        QTest::newRow("nan") << "NAN" << 2.0 << "Please enter a number.";
    }
    void gamma() {
        QFETCH(QString, text);
        QFETCH(double, applied);
        QFETCH(QString, message);
        Harness h;
        // Gamma 2.0 must show as "2", with no decimal part.
        h.settings.Gamma = 2.0;
        h.settings.EnableGamma = true;
        h.dlg->ShowAndActivate();
        QCOMPARE(h.control<QLineEdit>(Id::IDC_GAMMA)->text(), QString("2"));
        const int before = h.applies;
        h.setGamma(text);
        QCOMPARE(h.settings.Gamma, applied);
        QCOMPARE(h.applies, before + 1);
        // At most one message per edit. Valid rows must leave the recorder empty.
        QCOMPARE(m_seam.messages, message.isEmpty() ? QStringList() : QStringList{message});
        // The field keeps what was typed.
        QCOMPARE(h.control<QLineEdit>(Id::IDC_GAMMA)->text(), text);

        // Other controls still apply while the gamma is bad, without more
        // messages.
        m_seam.messages.clear();
        h.control<QCheckBox>(Id::IDC_INVERT)->click();
        QVERIFY(h.settings.Invert);
        QCOMPARE(h.settings.Gamma, applied);
        QVERIFY(m_seam.messages.isEmpty());

        // OK closes only with a valid gamma.
        h.dlg->accept();
        QCOMPARE(h.dlg->isVisible(), !message.isEmpty());
        QCOMPARE(m_seam.messages.size(), message.isEmpty() ? 0 : 1);
    }

    // Typing into the gamma field: letters show in upper case, and a key
    // that leaves no number reports it once, not again for the upper-casing.
    void gammaTyped() {
        Harness h;
        h.settings.EnableGamma = true;
        h.dlg->ShowAndActivate();
        auto* edit = h.control<QLineEdit>(Id::IDC_GAMMA);
        // The key clicks go to the focused field, with the cursor at the end of the fresh record's
        // gamma, "1".
        edit->setFocus();
        edit->end(false);
        // A lower-case key press must appear as "E". "1E" is not a number, and the upper-casing
        // must not raise a second message.
        QTest::keyClick(edit, Qt::Key_E, Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("1E"));
        QCOMPARE(m_seam.messages, QStringList{QStringLiteral("Please enter a number.")});
        // The message leaves the field's text selected: the next key
        // replaces it.
        QTest::keyClick(edit, Qt::Key_2, Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("2"));
        QCOMPARE(h.settings.Gamma, 2.0);
        QCOMPARE(m_seam.messages.size(), 1);
    }

    // Cancel, Escape and the close box all put the record back as it was
    // when the dialog was shown, including what the main window changed
    // meanwhile.
    void cancel_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void cancel() {
        QFETCH(QString, how);
        Harness h;
        h.dlg->ShowAndActivate();
        // Each of these three changes applies at once, so the record differs from the copy taken
        // at the first showing.
        h.control<QSlider>(Id::IDC_CONTRAST)->setValue(80);
        h.control<QCheckBox>(Id::IDC_ENABLE_SATURATION)->click();
        h.setGamma("2.5");
        // Key 2 in the main window, and dithering off.
        h.settings.Mode = ID_MODE_MULTICOLOUR;
        h.settings.Dithering = false;
        // Showing again while shown keeps the first copy.
        h.dlg->ShowAndActivate();
        const int before = h.applies;
        if (how == "cancel")
            qobject_cast<QAbstractButton*>(h.dlg->Control(Id::IDCANCEL_BUTTON))->click();
        else if (how == "escape")
            QTest::keyClick(h.dlg.get(), Qt::Key_Escape);
        else
            h.dlg->close();
        QVERIFY(!h.dlg->isVisible());
        // Restoring goes through the apply step, so the owner sees the old record again.
        QVERIFY(h.applies > before);
        QCOMPARE(h.settings.Mode, ID_MODE_HIRES);
        QVERIFY(h.settings.Dithering);
        QCOMPARE(h.settings.Contrast, 50);
        QVERIFY(!h.settings.EnableSaturation);
        QCOMPARE(h.settings.Gamma, 1.0);
        // The controls show the restored record.
        QCOMPARE(h.control<QSlider>(Id::IDC_CONTRAST)->value(), 50);
        QCOMPARE(h.control<QLineEdit>(Id::IDC_GAMMA)->text(), QString("1"));
    }

    void okKeepsChanges() {
        Harness h;
        h.dlg->ShowAndActivate();
        // Brightness 20 shows as "-30", that is 20 minus 50.
        h.control<QSlider>(Id::IDC_BRIGHTNESS)->setValue(20);
        qobject_cast<QAbstractButton*>(h.dlg->Control(Id::IDOK_BUTTON))->click();
        QVERIFY(!h.dlg->isVisible());
        QCOMPARE(h.settings.Brightness, 20);
        // OK keeps changes in the record only and writes nothing to the profile.
        QVERIFY(h.profile.m_writes.empty());
        // The next showing starts from the kept values.
        h.dlg->ShowAndActivate();
        QCOMPARE(h.control<QSlider>(Id::IDC_BRIGHTNESS)->value(), 20);
        QCOMPARE(h.control<QLabel>(Id::IDC_BRIGHTNESS_VALUE)->text(), QString("-30"));
    }

    void saveDefaults() {
        Harness h;
        h.dlg->ShowAndActivate();
        h.control<QSlider>(Id::IDC_SATURATION)->setValue(150);
        qobject_cast<QAbstractButton*>(h.dlg->Control(Id::IDC_SAVE_DEFAULTS))->click();
        QVERIFY(!h.dlg->isVisible());
        // The profile records every key written in sequence. The whole list is compared, so a new
        // or reordered field changes this expectation.
        const std::vector<std::string> order = {"Gamma",          "EnableGamma",
                                                "Contrast",       "EnableContrast",
                                                "Brightness",     "d020",
                                                "d021",           "d800",
                                                "MULTI01",        "MULTI10",
                                                "MULTI11",        "Invert",
                                                "Saturation",     "EnableSaturation",
                                                "MaxSaturation",  "OptimizeBorderFLI",
                                                "Location",       "Dithering",
                                                "Mode",           "Match",
                                                "Palette",        "DitherKind",
                                                "FixedBackground"};
        QCOMPARE(h.profile.m_writes, order);
        // The saturation of 150 set before the click is written under "Settings" and kept in the
        // record.
        QCOMPARE(h.profile.GetProfileInt("Settings", "Saturation", 0), 150);
        QCOMPARE(h.settings.Saturation, 150);
    }

    // The conversion choices: each control hands the changed choices to the
    // owner; Cancel hands back what the dialog was shown with, "Save
    // defaults" writes them.
    void conversionChoices() {
        Harness h;
        // A reference, because the apply lambda overwrites h.choices. This name therefore always
        // shows what the dialog last handed over.
        CConversionChoices& shown = h.choices;
        // Set before showing, so the dither combo must show Bayer 8 x 8 rather than the default.
        shown.dither = int(DitherKind::Bayer8);
        CSettingsDlg& dlg = *h.dlg;
        dlg.ShowAndActivate();
        auto combo = [&](int id) { return qobject_cast<QComboBox*>(dlg.Control(id)); };
        QCOMPARE(combo(Id::IDC_MATCH)->currentText(), QStringLiteral("Classic"));
        QCOMPARE(combo(Id::IDC_DITHER_KIND)->currentText(), QStringLiteral("Bayer 8 x 8"));
        QCOMPARE(combo(Id::IDC_DITHER_KIND)->itemText(0), QStringLiteral("Best for the mode"));
        int before = h.applies;
        // Index 1 of match is Perceptual, index 2 of palette is Colodore, and index 0 of dither is
        // BestDither. Each change and the click apply once, for four in all.
        combo(Id::IDC_MATCH)->setCurrentIndex(1);
        combo(Id::IDC_PALETTE)->setCurrentIndex(2);
        combo(Id::IDC_DITHER_KIND)->setCurrentIndex(0);
        qobject_cast<QAbstractButton*>(dlg.Control(Id::IDC_FIXED_BACKGROUND))->click();
        QCOMPARE(h.applies, before + 4);
        QCOMPARE(shown.match, MatchRule::Perceptual);
        QCOMPARE(shown.palette, PaletteId::Colodore);
        QCOMPARE(shown.dither, CConversionChoices::BestDither);
        QVERIFY(shown.fixedBackground);

        // Cancel hands back the choices as shown: Classic, Glint (palette index 0), Bayer8 and no
        // fixed background.
        qobject_cast<QAbstractButton*>(dlg.Control(Id::IDCANCEL_BUTTON))->click();
        QCOMPARE(shown.match, MatchRule::Classic);
        QCOMPARE(shown.palette, PaletteId::Glint);
        QCOMPARE(shown.dither, int(DitherKind::Bayer8));
        QVERIFY(!shown.fixedBackground);
        QCOMPARE(combo(Id::IDC_PALETTE)->currentIndex(), 0);

        dlg.ShowAndActivate();
        combo(Id::IDC_PALETTE)->setCurrentIndex(1);
        // Palette index 1 is Pepto. The dither written is Bayer8, the value restored by the Cancel
        // above.
        qobject_cast<QAbstractButton*>(dlg.Control(Id::IDC_SAVE_DEFAULTS))->click();
        QCOMPARE(h.profile.GetProfileInt("Settings", "Palette", -1), int(PaletteId::Pepto));
        // The fallbacks differ from the expected values, so a key that was never written fails the
        // compare.
        QCOMPARE(h.profile.GetProfileInt("Settings", "DitherKind", -9), int(DitherKind::Bayer8));
        CConversionChoices loaded;
        // Loading back from the profile must reproduce exactly the choices in force.
        loaded.Load(h.profile);
        QCOMPARE(loaded, shown);
    }

    // A profile that cannot be written is reported and the dialog stays.
    void saveDefaultsFails() {
        ReadOnlyProfile profile;
        CSettings settings;
        settings.Load(profile);
        const CConversionChoices choices;
        QWidget owner;
        // The apply step does nothing here, so the record never changes. Only the save path is
        // under test.
        CSettingsDlg dlg(
            settings, choices, profile, [](const CSettingsFields&, const CConversionChoices&) {},
            &owner);
        dlg.ShowAndActivate();
        qobject_cast<QAbstractButton*>(dlg.Control(Id::IDC_SAVE_DEFAULTS))->click();
        // A failed save leaves the dialog open with exactly one message.
        QVERIFY(dlg.isVisible());
        QCOMPARE(m_seam.messages.size(), 1);
    }

    // A colour button's pick reaches the record through the apply step;
    // Cancel takes the colour back too.
    void colourButtons() {
        Harness h;
        // 22 has low four bits 6. Cancel must bring back 22 itself, not 6.
        h.settings.d021 = 22;  // shown by its low four bits
        h.dlg->ShowAndActivate();
        auto* btn = qobject_cast<QAbstractButton*>(h.dlg->Control(Id::IDC_COLOR_D021));
        QVERIFY(btn);
        const int before = h.applies;
        // Runs once the popup opened by the click below is handling events, and presses at a point
        // whose pick leaves d021 at 2.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(3 + 2 * 19 + 9, 12));
        });
        // Closes the popup after two seconds if the first press did not, so the test cannot hang.
        QTimer::singleShot(2000, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        // The checks right after rely on the pick having been made by the time mouseClick returns.
        QTest::mouseClick(btn, Qt::LeftButton);
        QCOMPARE(h.settings.d021, 2);
        QCOMPARE(h.applies, before + 1);
        // reject takes the Cancel path, restoring the colour as shown.
        h.dlg->reject();
        QCOMPARE(h.settings.d021, 22);
    }
};

// QTEST_MAIN creates the application object the widgets need. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
