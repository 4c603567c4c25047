#include "qt/form_renderer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "gui_fixture.h"
#include "qt/control_widgets.h"
#include "qt/picture_source.h"
#include "vcl/forms.h"
#include "vcl/recording_platform.h"

namespace tideload::test {
namespace {

class NoPictures : public PictureSource {
  public:
    QPixmap Frame(const TImageList&, int) const override { return {}; }
    QPixmap Fixed(std::string_view) const override { return {}; }
};

// A small form of plain control models shown by the renderer.
class FormRendererTest : public ::testing::Test {
  protected:
    FormRendererTest() {
        form.SetBounds(0, 0, 400, 300);
        panel.SetBounds(0, 0, 400, 300);
        label.SetBounds(10, 10, 40, 16);
        manual.SetBounds(10, 40, 80, 20);
        automatic.SetBounds(100, 40, 80, 20);
        manual.SetCaption("Manual");
        automatic.SetCaption("Auto");
        manual.SetChecked(true);
        toggle.SetBounds(10, 70, 80, 30);
        toggle.SetGroupIndex(101);
        toggle.SetAllowAllUp(true);
        combo.SetBounds(10, 110, 120, 22);
        combo.SetMaxLength(6);
        combo.AddItem("ttyS1");
        combo.AddItem("ttyUSB0");
        bar.SetBounds(10, 140, 200, 16);
        memo.SetBounds(10, 160, 200, 100);
        renderer = std::make_unique<FormRenderer>(application, pictures);
        renderer->Build(form, root, [](TControl&) {});
        root.resize(400, 300);
        root.show();
    }

    template <typename Widget>
    Widget& Shown(const TControl& model) {
        auto* widget = dynamic_cast<Widget*>(renderer->WidgetOf(model));
        if (widget == nullptr) {
            throw std::logic_error("no widget of that kind for " + model.Name());
        }
        return *widget;
    }

    RecordingPlatform platform;
    TApplication application{platform};
    NoPictures pictures;
    TForm form{"Form", application};
    TPanel panel{"Panel", &form};
    TLabel label{"Label", &panel};
    TRadioButton manual{"Manual", &panel};
    TRadioButton automatic{"Auto", &panel};
    TSpeedButton toggle{"Toggle", &panel};
    TComboBox combo{"Combo", &panel};
    TProgressBar bar{"Bar", &panel};
    TMemo memo{"Memo", &panel};
    QWidget root;
    std::unique_ptr<FormRenderer> renderer;
};

TEST_F(FormRendererTest, ModelChangesReachTheWidgets) {
    label.SetCaption("Serial Port Connection...");
    label.SetFontColor(clMaroon);
    auto& shownLabel = Shown<QLabel>(label);
    EXPECT_EQ(shownLabel.text(), "Serial Port Connection...");
    EXPECT_EQ(shownLabel.palette().color(QPalette::Active, QPalette::WindowText),
              QColor(0x80, 0, 0));
    EXPECT_GE(shownLabel.width(), shownLabel.fontMetrics().horizontalAdvance(shownLabel.text()));
    label.SetVisible(false);
    EXPECT_FALSE(shownLabel.isVisible());

    bar.SetPosition(42);
    EXPECT_EQ(Shown<QProgressBar>(bar).value(), 42);
    toggle.SetEnabled(false);
    EXPECT_FALSE(Shown<QAbstractButton>(toggle).isEnabled());
}

TEST_F(FormRendererTest, LabelsShowTheirTextAsItIs) {
    label.SetCaption("<b>AIS-A</b> &1");
    EXPECT_EQ(Shown<QLabel>(label).textFormat(), Qt::PlainText);
    EXPECT_EQ(Shown<QLabel>(label).text(), "<b>AIS-A</b> &1");
}

TEST_F(FormRendererTest, RadioButtonsFollowTheModelWhenClicked) {
    int clicks = 0;
    automatic.OnClick = [&clicks](TObject*) { ++clicks; };
    QTest::mouseClick(&Shown<QRadioButton>(automatic), Qt::LeftButton);
    EXPECT_TRUE(automatic.Checked());
    EXPECT_TRUE(Shown<QRadioButton>(automatic).isChecked());
    EXPECT_FALSE(Shown<QRadioButton>(manual).isChecked());
    EXPECT_EQ(clicks, 1);
    // A click on the checked button leaves it checked.
    QTest::mouseClick(&Shown<QRadioButton>(automatic), Qt::LeftButton);
    EXPECT_TRUE(Shown<QRadioButton>(automatic).isChecked());
}

TEST_F(FormRendererTest, AToggleButtonStaysDownUntilClickedAgain) {
    auto& button = Shown<FlatButton>(toggle);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(toggle.Down());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(toggle.Down());
    toggle.SetEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(toggle.Down());
}

TEST_F(FormRendererTest, TheComboBoxPassesTypingAndChoicesAndRefusesOverlongText) {
    int changes = 0;
    combo.OnChange = [&changes](TObject*) { ++changes; };
    auto& box = Shown<QComboBox>(combo);
    ASSERT_EQ(box.count(), 2);
    QTest::keyClicks(box.lineEdit(), "ttyS2");
    EXPECT_EQ(combo.Text(), "ttyS2");
    EXPECT_EQ(changes, 5);

    // The model refuses a seventh character; the box shows its text again.
    QTest::keyClicks(box.lineEdit(), "99");
    EXPECT_EQ(combo.Text(), "ttyS29");
    EXPECT_EQ(box.currentText(), "ttyS29");
    EXPECT_EQ(changes, 6);

    Q_EMIT box.activated(1);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), "ttyUSB0");
    EXPECT_EQ(box.currentText(), "ttyUSB0");
}

TEST_F(FormRendererTest, TheMemoFollowsItsLines) {
    memo.AddLine("$PQXNDBG,104,1*00");
    memo.AddLine("$PQXNDBG,104,2*00");
    auto& shown = Shown<QPlainTextEdit>(memo);
    EXPECT_EQ(shown.toPlainText(), "$PQXNDBG,104,1*00\n$PQXNDBG,104,2*00");
    memo.ClearLines();
    EXPECT_TRUE(shown.toPlainText().isEmpty());
}

TEST_F(FormRendererTest, AnExceptionFromAHandlerIsShownAndTheWindowGoesOn) {
    toggle.OnClick = [](TObject*) { throw Exception("Port already assigned (open) (Error: -1)"); };
    QTest::mouseClick(&Shown<FlatButton>(toggle), Qt::LeftButton);
    ASSERT_EQ(platform.Entries().size(), 1u);
    EXPECT_EQ(platform.Entries()[0].kind, RecordingPlatform::Kind::Exception);
    EXPECT_EQ(platform.Entries()[0].text, "Port already assigned (open) (Error: -1)");
}

TEST_F(FormRendererTest, ModelsOutliveTheRendererSafely) {
    renderer.reset();
    label.SetCaption("after");
    memo.AddLine("after");
    combo.AddItem("after");
    EXPECT_FALSE(static_cast<bool>(label.OnChanged));
    EXPECT_FALSE(static_cast<bool>(memo.OnLineAdded));
}

}  // namespace
}  // namespace tideload::test
