#include "qt/form_renderer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <memory>

#include "qt/control_widgets.h"
#include "qt/picture_source.h"
#include "qt/qt_convert.h"
#include "vcl/image.h"
#include "vcl/page_control.h"

namespace tideload {
namespace {

void SetTextColour(QWidget& widget, TColor colour) {
    QPalette palette = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, ToQColor(colour));
        palette.setColor(group, QPalette::ButtonText, ToQColor(colour));
        palette.setColor(group, QPalette::Text, ToQColor(colour));
    }
    widget.setPalette(palette);
}

void SetBackground(QWidget& widget, TColor colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// Place, visibility, enabled state and font; every kind starts with these.
void ApplyCommon(const TControl& model, QWidget& widget) {
    widget.setGeometry(model.Left(), model.Top(), model.Width(), model.Height());
    widget.setVisible(model.Visible());
    widget.setEnabled(model.Enabled());
    widget.setFont(ToQFont(model.Font()));
    SetTextColour(widget, model.Font().Color);
}

Qt::Alignment ToQAlignment(TAlignment alignment) {
    switch (alignment) {
        case TAlignment::RightJustify:
            return Qt::AlignRight | Qt::AlignTop;
        case TAlignment::Center:
            return Qt::AlignHCenter | Qt::AlignTop;
        case TAlignment::LeftJustify:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

void SyncLabel(const TLabel& model, ClickLabel& widget) {
    ApplyCommon(model, widget);
    widget.setText(ToQString(model.Caption()));
    widget.setAlignment(ToQAlignment(model.Alignment()));
    // A label designed two lines high wraps its text. A left-aligned one-line
    // label grows to fit its text, as an auto-sized label does, and wraps
    // downwards when even the room up to its parent's edge is too narrow.
    const QFontMetrics metrics(widget.font());
    const bool designedToWrap = model.Height() >= 2 * metrics.height();
    widget.setWordWrap(designedToWrap);
    if (!designedToWrap && model.Alignment() == TAlignment::LeftJustify) {
        const int needed = metrics.horizontalAdvance(widget.text()) + 2;
        const int room = std::max(model.Width(), model.RoomToTheRight());
        if (needed <= room) {
            widget.resize(std::max(model.Width(), needed),
                          std::max(model.Height(), metrics.height()));
        } else {
            widget.setWordWrap(true);
            widget.resize(room, std::max(model.Height(), widget.heightForWidth(room)));
        }
    }
    if (model.Transparent()) {
        widget.setAutoFillBackground(false);
    } else {
        SetBackground(widget, model.Color());
    }
    const bool clickable = static_cast<bool>(model.OnClick);
    widget.setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A port path (/dev/serial/by-id/...) is longer than the box: the list
// opens as wide as its longest item and the box has the whole text as its
// tooltip. The field shows the text's end, where its cursor goes when the
// text is set.
void FitComboText(QComboBox& widget) {
    const QFontMetrics metrics(widget.font());
    int widest = 0;
    for (int i = 0; i < widget.count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(widget.itemText(i)));
    }
    widget.view()->setMinimumWidth(widest + 2 * metrics.averageCharWidth());
    widget.setToolTip(widget.currentText());
}

void SyncComboItems(const TComboBox& model, QComboBox& widget) {
    QStringList items;
    for (const std::string& item : model.Items()) {
        items.push_back(ToQString(item));
    }
    QStringList shown;
    for (int i = 0; i < widget.count(); ++i) {
        shown.push_back(widget.itemText(i));
    }
    if (items != shown) {
        widget.clear();
        widget.addItems(items);
    }
    widget.setCurrentIndex(model.ItemIndex());
    if (widget.currentText() != ToQString(model.Text())) {
        widget.setEditText(ToQString(model.Text()));
    }
    FitComboText(widget);
}

// The models below `model`, depth first, in the order they were made.
void Descendants(const TControl& model, std::vector<const TControl*>& out) {
    for (const TControl* child : model.Children()) {
        out.push_back(child);
        Descendants(*child, out);
    }
}

QString JoinLines(const std::vector<std::string>& lines) {
    QString text;
    for (const std::string& line : lines) {
        if (!text.isEmpty()) {
            text += QLatin1Char('\n');
        }
        text += ToQString(line);
    }
    return text;
}

}  // namespace

FormRenderer::~FormRenderer() {
    for (TControl* model : bound_) {
        model->OnChanged = nullptr;
        if (auto* memo = dynamic_cast<TMemo*>(model)) {
            memo->OnLineAdded = nullptr;
        }
    }
}

void FormRenderer::Build(TControl& root, QWidget& rootWidget,
                         std::function<void(TControl&)> onRootChanged) {
    widgets_[&root] = &rootWidget;
    root.OnChanged = std::move(onRootChanged);
    bound_.push_back(&root);
    BuildChildren(root, rootWidget);
    OrderTabs(rootWidget);
}

void FormRenderer::OrderTabs(QWidget& rootWidget) {
    std::vector<std::pair<QPoint, QWidget*>> stops;
    for (const auto& [model, widget] : widgets_) {
        if (widget != &rootWidget && (widget->focusPolicy() & Qt::TabFocus) != 0) {
            stops.emplace_back(widget->mapTo(&rootWidget, QPoint(0, 0)), widget);
        }
    }
    std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    for (std::size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1].second, stops[i].second);
    }
}

void FormRenderer::FocusPage(const TTabSheet& sheet) {
    std::vector<const TControl*> controls;
    Descendants(sheet, controls);
    for (const TControl* control : controls) {
        const auto* button = dynamic_cast<const TSpeedButton*>(control);
        QWidget* widget = button != nullptr && button->Default() ? WidgetOf(*button) : nullptr;
        if (widget != nullptr && widget->isVisible() && widget->isEnabled()) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Not a button the page happens to show next to the one that was pressed.
    if (QWidget* focused = QApplication::focusWidget();
        focused != nullptr && focused->window() == WidgetOf(sheet)->window()) {
        focused->clearFocus();
    }
}

bool FormRenderer::PressPageButton(bool cancel) {
    for (const auto& [model, widget] : widgets_) {
        const auto* button = dynamic_cast<const TSpeedButton*>(model);
        if (button == nullptr || (cancel ? button->Cancel() : button->Default()) == false ||
            !widget->isVisible() || !widget->isEnabled()) {
            continue;
        }
        static_cast<QAbstractButton*>(widget)->click();
        return true;
    }
    return false;
}

QWidget* FormRenderer::WidgetOf(const TControl& model) const {
    const auto found = widgets_.find(&model);
    return found == widgets_.end() ? nullptr : found->second;
}

void FormRenderer::BuildChildren(TControl& model, QWidget& widget) {
    for (TControl* child : model.Children()) {
        if (dynamic_cast<TTabSheet*>(child) == nullptr) {
            Create(*child, widget);
        }
    }
}

void FormRenderer::Forward(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        application_.HandleException(error);
    }
}

QWidget* FormRenderer::Create(TControl& model, QWidget& parent) {
    QWidget* created = nullptr;
    std::function<void()> sync;

    if (auto* pages = dynamic_cast<TPageControl*>(&model)) {
        auto* widget = new QStackedWidget(&parent);
        for (TTabSheet* sheet : pages->Pages()) {
            auto* page = new QWidget(widget);
            widget->addWidget(page);
            widgets_[sheet] = page;
            sheet->OnChanged = [page, sheet](TControl&) {
                page->setEnabled(sheet->Enabled());
                page->setFont(ToQFont(sheet->Font()));
            };
            bound_.push_back(sheet);
            sheet->OnChanged(*sheet);
            BuildChildren(*sheet, *page);
        }
        sync = [this, pages, widget] {
            ApplyCommon(*pages, *widget);
            if (QWidget* active =
                    pages->ActivePage() != nullptr ? WidgetOf(*pages->ActivePage()) : nullptr;
                active != nullptr && active != widget->currentWidget()) {
                widget->setCurrentWidget(active);
                FocusPage(*pages->ActivePage());
            }
        };
        created = widget;
    } else if (auto* button = dynamic_cast<TSpeedButton*>(&model)) {
        auto* widget = new FlatButton(&parent);
        // Tab reaches it, Space and Enter press it.
        widget->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(widget, &QAbstractButton::clicked,
                         [this, button] { Forward([button] { button->Click(); }); });
        sync = [button, widget] {
            ApplyCommon(*button, *widget);
            widget->setText(ToQString(button->Caption()));
            widget->setToolTip(ToQString(button->Hint()));
            widget->SetDownState(button->Down());
            widget->SetFlat(button->Flat());
            // A default button that comes up after its page (Yes, Finish)
            // takes the focus that nothing holds.
            if (button->Default() && widget->isVisible() && widget->isEnabled()) {
                QWidget* focused = widget->window()->focusWidget();
                if (focused == nullptr || !focused->isVisible()) {
                    widget->setFocus(Qt::OtherFocusReason);
                }
            }
        };
        created = widget;
    } else if (auto* radio = dynamic_cast<TRadioButton*>(&model)) {
        auto* widget = new QRadioButton(&parent);
        widget->setAutoExclusive(false);
        sync = [radio, widget] {
            ApplyCommon(*radio, *widget);
            widget->setText(ToQString(radio->Caption()));
            widget->setChecked(radio->Checked());
        };
        QObject::connect(widget, &QAbstractButton::clicked, [this, radio, widget] {
            Forward([radio] { radio->Click(); });
            // Qt flipped its own mark; the model decides what is checked.
            widget->setChecked(radio->Checked());
        });
        created = widget;
    } else if (auto* combo = dynamic_cast<TComboBox*>(&model)) {
        auto* widget = new QComboBox(&parent);
        widget->setEditable(true);
        widget->setInsertPolicy(QComboBox::NoInsert);
        widget->setCompleter(nullptr);
        sync = [combo, widget] {
            const QSignalBlocker blocker(widget);
            ApplyCommon(*combo, *widget);
            SyncComboItems(*combo, *widget);
        };
        QObject::connect(widget->lineEdit(), &QLineEdit::textEdited,
                         [this, combo, widget](const QString& text) {
                             Forward([combo, widget, &text] {
                                 if (!combo->UserType(FromQString(text))) {
                                     const QSignalBlocker blocker(widget);
                                     SyncComboItems(*combo, *widget);
                                 }
                             });
                         });
        QObject::connect(widget, &QComboBox::activated, [this, combo, widget](int index) {
            Forward([combo, index] { combo->UserSelect(index); });
            const QSignalBlocker blocker(widget);
            SyncComboItems(*combo, *widget);
        });
        created = widget;
    } else if (auto* edit = dynamic_cast<TEdit*>(&model)) {
        auto* widget = new QLineEdit(&parent);
        sync = [edit, widget] {
            ApplyCommon(*edit, *widget);
            widget->setReadOnly(edit->ReadOnly());
            if (widget->text() != ToQString(edit->Text())) {
                widget->setText(ToQString(edit->Text()));
            }
        };
        created = widget;
    } else if (auto* bar = dynamic_cast<TProgressBar*>(&model)) {
        auto* widget = new QProgressBar(&parent);
        widget->setTextVisible(false);
        sync = [bar, widget] {
            ApplyCommon(*bar, *widget);
            widget->setRange(bar->Min(), bar->Max());
            widget->setValue(bar->Position());
        };
        created = widget;
    } else if (auto* memo = dynamic_cast<TMemo*>(&model)) {
        auto* widget = new QPlainTextEdit(&parent);
        widget->setReadOnly(true);
        // A log is read and copied from, and lies below the window's
        // visible part until the log panel shows: Tab passes it by.
        widget->setFocusPolicy(Qt::ClickFocus);
        widget->setMaximumBlockCount(static_cast<int>(TMemo::MaxLines));
        widget->setPlainText(JoinLines(memo->Lines()));
        memo->OnLineAdded = [widget](TMemo&, const std::string& line) {
            widget->appendPlainText(ToQString(line));
        };
        // The memo's own items come first in its context menu, then the
        // editor's (copy, select all).
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(widget, &QWidget::customContextMenuRequested,
                         [memo, widget](const QPoint& where) {
                             std::unique_ptr<QMenu> menu(widget->createStandardContextMenu());
                             QAction* first = menu->actions().value(0);
                             for (const TMenuItem& item : memo->PopupItems) {
                                 QAction* action = new QAction(ToQString(item.Caption), menu.get());
                                 QObject::connect(action, &QAction::triggered, item.OnClick);
                                 menu->insertAction(first, action);
                             }
                             if (!memo->PopupItems.empty()) {
                                 menu->insertSeparator(first);
                             }
                             menu->exec(widget->mapToGlobal(where));
                         });
        sync = [memo, widget] {
            ApplyCommon(*memo, *widget);
            widget->setVerticalScrollBarPolicy(memo->ScrollBarVertical() ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
            if (memo->Lines().empty() && !widget->document()->isEmpty()) {
                widget->clear();
            }
        };
        created = widget;
    } else if (auto* status = dynamic_cast<TStatusBar*>(&model)) {
        auto* widget = new QWidget(&parent);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        sync = [status, widget, row] {
            ApplyCommon(*status, *widget);
            while (row->count() < static_cast<int>(status->Panels().size())) {
                auto* cell = new QLabel(widget);
                cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                cell->setTextFormat(Qt::PlainText);
                row->addWidget(cell);
            }
            for (std::size_t i = 0; i < status->Panels().size(); ++i) {
                auto* cell = static_cast<QLabel*>(row->itemAt(static_cast<int>(i))->widget());
                cell->setFixedWidth(status->Panels()[i].Width);
                cell->setText(ToQString(status->Panels()[i].Text));
            }
        };
        created = widget;
    } else if (auto* shape = dynamic_cast<TShape*>(&model)) {
        auto* widget = new ShapeWidget(*shape, &parent);
        sync = [shape, widget] {
            ApplyCommon(*shape, *widget);
            widget->update();
        };
        created = widget;
    } else if (auto* image = dynamic_cast<TImage*>(&model)) {
        auto* widget = new ImageWidget(*image, pictures_, &parent);
        widget->onClick = [this, image] { Forward([image] { image->Click(); }); };
        sync = [image, widget] {
            ApplyCommon(*image, *widget);
            widget->setCursor(image->OnClick ? Qt::PointingHandCursor : Qt::ArrowCursor);
            widget->update();
        };
        created = widget;
    } else if (auto* bevel = dynamic_cast<TBevel*>(&model)) {
        auto* widget = new BevelWidget(&parent);
        sync = [bevel, widget] { ApplyCommon(*bevel, *widget); };
        created = widget;
    } else if (auto* label = dynamic_cast<TLabel*>(&model)) {
        auto* widget = new ClickLabel(&parent);
        widget->setTextFormat(Qt::PlainText);
        widget->onClick = [this, label] { Forward([label] { label->Click(); }); };
        widget->onDoubleClick = [this, label] { Forward([label] { label->DblClick(); }); };
        sync = [label, widget] { SyncLabel(*label, *widget); };
        created = widget;
    } else {
        auto* widget = new QWidget(&parent);
        sync = [&model, widget] {
            ApplyCommon(model, *widget);
            if (dynamic_cast<TPanel*>(&model) != nullptr) {
                SetBackground(*widget, model.Color());
            }
        };
        created = widget;
    }

    widgets_[&model] = created;
    model.OnChanged = [sync](TControl&) { sync(); };
    bound_.push_back(&model);
    if (dynamic_cast<TPageControl*>(&model) == nullptr) {
        BuildChildren(model, *created);
    }
    sync();
    return created;
}

}  // namespace tideload
