#include "Accessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// A scroll bar whose value a neighbouring field shows in its unit.
class ScaleAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    ScaleAccessible(QScrollBar *bar, const char *field, const char *unit)
        : QAccessibleWidget(bar, QAccessible::ScrollBar)
        , m_field(field)
        , m_unit(QString::fromUtf8(unit))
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
            const auto *field = bar()->window()->findChild<QLineEdit *>(QLatin1String(m_field));
            return field ? field->text().trimmed() + QLatin1Char(' ') + m_unit : QString::number(bar()->value());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &value) override { bar()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    QScrollBar *bar() const { return static_cast<QScrollBar *>(widget()); }

    const char *m_field;
    QString m_unit;
};

// A field that only shows a value: read as text, not offered for editing.
class ReadoutAccessible : public QAccessibleWidget
{
public:
    explicit ReadoutAccessible(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::StaticText)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<QLineEdit *>(widget())->text().trimmed();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        return s;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    const QString name = object->objectName();
    if (auto *bar = qobject_cast<QScrollBar *>(object)) {
        if (name == QLatin1String("ScrollBar1"))
            return new ScaleAccessible(bar, "Durchmesser", "mm");
        if (name == QLatin1String("ScrollBar2"))
            return new ScaleAccessible(bar, "Edit1", "nm");
    } else if (auto *edit = qobject_cast<QLineEdit *>(object)) {
        if (name == QLatin1String("Winkel") || name == QLatin1String("Intensitaet"))
            return new ReadoutAccessible(edit);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}
