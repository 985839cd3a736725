#include "Accessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// A scroll bar whose value a neighbouring field shows, in another unit: the
// bar's "displayField", "displayUnit" and "displayScale" (the field's value
// for one step of the bar) are set in the layout. A screen reader gets the
// value as the field shows it, as text ("0,051 mm") and as a number (0.051).
class ScaleAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ScaleAccessible(QScrollBar *bar)
        : QAccessibleWidget(bar, QAccessible::ScrollBar)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            const QLineEdit *field = this->field();
            return field ? field->text().trimmed() + QLatin1Char(' ') + unit() : QString::number(bar()->value());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return shown(bar()->value()); }
    void setCurrentValue(const QVariant &value) override { bar()->setValue(qRound(value.toDouble() / scale())); }
    QVariant maximumValue() const override { return shown(bar()->maximum()); }
    QVariant minimumValue() const override { return shown(bar()->minimum()); }
    QVariant minimumStepSize() const override { return shown(bar()->singleStep()); }

private:
    QScrollBar *bar() const { return static_cast<QScrollBar *>(widget()); }
    const QLineEdit *field() const
    {
        const QString name = bar()->property("displayField").toString();
        return name.isEmpty() ? nullptr : bar()->window()->findChild<QLineEdit *>(name);
    }
    QString unit() const { return bar()->property("displayUnit").toString(); }
    double scale() const
    {
        const QVariant scale = bar()->property("displayScale");
        return scale.isValid() ? scale.toDouble() : 1.0;
    }
    // Rounded to the field's precision: 51 steps of 0.001 are 0.051, not 0.051000000000000004.
    QVariant shown(int position) const { return QString::number(position * scale(), 'g', 12).toDouble(); }
};

// Text that can be read and not changed, with the text interface a screen
// reader reads it through (its review mode, a "say all").
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    ReadOnlyTextAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return content();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        return s;
    }

    // The text interface, over the whole content.
    QString text(int startOffset, int endOffset) const override
    {
        return content().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(content().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

protected:
    virtual QString content() const = 0;
};

// A cursor readout field: its text as it stands, blank when it is blank.
class ReadoutAccessible : public ReadOnlyTextAccessible
{
public:
    explicit ReadoutAccessible(QLineEdit *edit)
        : ReadOnlyTextAccessible(edit, QAccessible::StaticText)
    { }

protected:
    QString content() const override { return static_cast<QLineEdit *>(widget())->text().trimmed(); }
};

// The info panel's explanation: a page of rich text, read as plain text.
class ExplanationAccessible : public ReadOnlyTextAccessible
{
public:
    explicit ExplanationAccessible(QLabel *label)
        : ReadOnlyTextAccessible(label, QAccessible::StaticText)
    { }

protected:
    QString content() const override
    {
        QTextDocument document;
        document.setHtml(static_cast<QLabel *>(widget())->text());
        return document.toPlainText().trimmed();
    }
};

// A panel: a group of controls with a name, not a window of its own.
class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(QWidget *panel)
        : QAccessibleWidget(panel, QAccessible::Grouping)
    { }
};

// The surface the window's contents lie on. The blank panel that covers
// the right-hand column while the info panel is shown conveys nothing: it
// is left out of the tree.
class ContentsAccessible : public QAccessibleWidget
{
public:
    explicit ContentsAccessible(QWidget *contents)
        : QAccessibleWidget(contents, QAccessible::Client)
    { }

    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = children();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? static_cast<int>(children().indexOf(child->object())) : -1;
    }

private:
    QList<QWidget *> children() const
    {
        QList<QWidget *> list;
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child && !child->isWindow() && !child->property("accessibleHidden").toBool())
                list << child;
        }
        return list;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (widget->isWindow() && widget->objectName() == QLatin1String("Form1"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (widget->objectName() == QLatin1String("ClientArea"))
        return new ContentsAccessible(widget);
    // The interface is made when first asked for, which may be while the
    // layout is still being built: the scroll bars' properties are read when
    // needed, the others are known by their names, which come first.
    const QString name = widget->objectName();
    if (auto *bar = qobject_cast<QScrollBar *>(widget))
        return new ScaleAccessible(bar);
    if (auto *edit = qobject_cast<QLineEdit *>(widget);
        edit && (name == QLatin1String("Winkel") || name == QLatin1String("Intensitaet")))
        return new ReadoutAccessible(edit);
    if (auto *label = qobject_cast<QLabel *>(widget); label && name == QLatin1String("Image2"))
        return new ExplanationAccessible(label);
    if (qobject_cast<QFrame *>(widget) && widget->metaObject() == &QFrame::staticMetaObject)
        return new PanelAccessible(widget);
    return nullptr;
}

// The toolkit's own delivery of an update, to the platform's bridge.
void deliverUpdate(QAccessibleEvent *event);

// Updates of objects the tree leaves out are not delivered.
void updateWithoutHidden(QAccessibleEvent *event)
{
    if (event->object() && event->object()->property("accessibleHidden").toBool())
        return;
    deliverUpdate(event);
}

void deliverUpdate(QAccessibleEvent *event)
{
    // The toolkit delivers an update itself only while no handler is set.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(updateWithoutHidden);
}

} // namespace

void leaveHiddenOutOfUpdates()
{
    QAccessible::installUpdateHandler(updateWithoutHidden);
}

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
