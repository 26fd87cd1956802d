#include "vek_office/widgets/theme.h"

#include "vek_office/widgets/enter_key.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <deque>

namespace vek {

namespace {

const char *const scopeProperty = "vekDark";

// The scoped widgets and their palettes, as the property says, for VekTheme::vek: every
// painting asks it, and reading a property by name costs a search of the class's
// properties at each parent.
QHash<const QWidget *, bool> &scopes()
{
    static QHash<const QWidget *, bool> scoped;
    return scoped;
}

QString css(const QColor &color)
{
    return color.alpha() == 255 ? color.name(QColor::HexRgb)
                                : QStringLiteral("rgba(%1,%2,%3,%4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alphaF(), 0, 'f', 3);
}

// A font declaration for the style sheet; points, because style sheets round pixel
// sizes to whole pixels.
QString font(qreal px, int weight)
{
    return QStringLiteral("font-family: \"Nunito\"; font-size: %1pt; font-weight: %2;")
        .arg(px * 0.75, 0, 'f', 3)
        .arg(int(weightStep(weight)));
}

QPalette qtPalette(const VekColors &c)
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &color) { p.setColor(role, color); };
    set(QPalette::Window, c.bg);
    set(QPalette::WindowText, c.ink);
    set(QPalette::Base, c.surface);
    set(QPalette::AlternateBase, c.surface2);
    set(QPalette::Text, c.ink);
    set(QPalette::Button, c.surface);
    set(QPalette::ButtonText, c.ink);
    set(QPalette::BrightText, c.red);
    set(QPalette::Highlight, c.accent);
    set(QPalette::HighlightedText, c.onAccent);
    set(QPalette::PlaceholderText, c.muted);
    set(QPalette::ToolTipBase, c.ink);
    set(QPalette::ToolTipText, c.surface);
    set(QPalette::Link, c.blue);
    set(QPalette::LinkVisited, c.blue);
    set(QPalette::Light, c.surface);
    set(QPalette::Midlight, c.surface2);
    set(QPalette::Mid, c.line);
    set(QPalette::Dark, c.line);
    set(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.muted);
    return p;
}

QPalette blend(const QPalette &a, const QPalette &b, qreal t)
{
    QPalette out = a;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            out.setColor(group, role, lerp(a.color(group, role), b.color(group, role), t));
        }
    }
    return out;
}

// The rules for one palette. With a scope (a selector of a scoped root), every rule
// applies only below that root, and outranks the application's own rules there.
QString styleSheet(const VekColors &c, const QString &scope = {})
{
    QString s;
    const auto rule = [&s, &scope](const QString &selectors, const QString &body) {
        if (scope.isEmpty()) {
            s += selectors;
        } else {
            QStringList scoped;
            for (const QString &selector : selectors.split(QLatin1Char(',')))
                scoped << scope + QLatin1Char(' ') + selector.trimmed();
            s += scoped.join(QStringLiteral(", "));
        }
        s += QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    };
    const QString ink = css(c.ink), surface = css(c.surface), surface2 = css(c.surface2), line = css(c.line),
                  muted = css(c.muted), accent = css(c.accent), bg = css(c.bg);

    rule(QStringLiteral("QMainWindow, QDialog"), QStringLiteral("background: %1;").arg(bg));
    // Plain text in the palette's ink; a label that wants another colour gets a sheet of
    // its own (VekTheme::setTextColor), which outranks this one.
    rule(QStringLiteral("QLabel"), QStringLiteral("color: %1;").arg(ink));
    rule(QStringLiteral("QToolTip"), QStringLiteral("background: %1; color: %2; border: none; border-radius: 8px; "
                                                    "padding: 6px 10px; %3")
                                         .arg(ink, surface, font(13.5, 700)));

    // Filled, outlined and text buttons.
    rule(QStringLiteral("QPushButton"),
         QStringLiteral("background: %1; color: %2; border: none; border-radius: 14px; min-height: 48px; "
                        "min-width: 12px; padding: 0 18px; %3")
             .arg(ink, surface, font(15.5, 800)));
    rule(QStringLiteral("QPushButton:hover"), QStringLiteral("background: %1;").arg(css(lerp(c.ink, c.surface, 0.12))));
    rule(QStringLiteral("QPushButton:pressed"), QStringLiteral("background: %1;").arg(css(lerp(c.ink, c.surface, 0.22))));
    rule(QStringLiteral("QPushButton:disabled"), QStringLiteral("background: %1; color: %2;").arg(line, muted));
    rule(QStringLiteral("QPushButton[kind=\"outlined\"]"),
         QStringLiteral("background: transparent; color: %1; border: 1.5px solid %2; padding: 0 16px;").arg(ink, line));
    rule(QStringLiteral("QPushButton[kind=\"text\"]"),
         QStringLiteral("background: transparent; color: %1; min-height: 44px; padding: 0 12px; %2")
             .arg(ink, font(15, 800)));
    rule(QStringLiteral("QPushButton[kind=\"outlined\"]:hover, QPushButton[kind=\"text\"]:hover"),
         QStringLiteral("background: %1;").arg(css(withAlpha(c.ink, 0.06))));
    rule(QStringLiteral("QPushButton[kind=\"outlined\"]:pressed, QPushButton[kind=\"text\"]:pressed"),
         QStringLiteral("background: %1;").arg(css(withAlpha(c.ink, 0.12))));
    rule(QStringLiteral("QPushButton[kind=\"outlined\"]:disabled, QPushButton[kind=\"text\"]:disabled"),
         QStringLiteral("background: transparent; color: %1;").arg(muted));

    // Input fields.
    rule(QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox"),
         QStringLiteral("background: %1; color: %2; border: 1.5px solid %3; border-radius: 14px; padding: 13px 14px; "
                        "selection-background-color: %4; selection-color: %5; %6")
             .arg(surface, ink, line, accent, css(c.onAccent), font(15.5, 600)));
    rule(QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, "
                        "QDoubleSpinBox:focus, QComboBox:focus"),
         QStringLiteral("border: 2px solid %1;").arg(ink));
    rule(QStringLiteral("QComboBox::drop-down"), QStringLiteral("border: none; width: 28px;"));
    rule(QStringLiteral("QComboBox QAbstractItemView"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; selection-background-color: %4; "
                        "selection-color: %2; outline: none;")
             .arg(surface, ink, line, surface2));

    // Popup menus.
    rule(QStringLiteral("QMenu"), QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 16px; "
                                                 "padding: 6px; %4")
                                      .arg(surface, ink, line, font(15.5, 700)));
    rule(QStringLiteral("QMenu::item"), QStringLiteral("padding: 10px 18px; border-radius: 10px; background: transparent;"));
    rule(QStringLiteral("QMenu::item:selected"), QStringLiteral("background: %1;").arg(surface2));
    rule(QStringLiteral("QMenu::separator"), QStringLiteral("height: 1px; background: %1; margin: 6px 8px;").arg(line));

    // Tab bars: accent indicator, line divider.
    rule(QStringLiteral("QTabWidget::pane"), QStringLiteral("border: none; border-top: 1px solid %1;").arg(line));
    rule(QStringLiteral("QTabBar"), QStringLiteral("qproperty-drawBase: 0;"));
    rule(QStringLiteral("QTabBar::tab"), QStringLiteral("background: transparent; color: %1; padding: 10px 14px; "
                                                        "border: none; border-bottom: 2px solid transparent; %2")
                                             .arg(muted, font(15.5, 700)));
    rule(QStringLiteral("QTabBar::tab:selected"),
         QStringLiteral("color: %1; border-bottom: 2px solid %2; %3").arg(ink, accent, font(15.5, 800)));

    // Bars and flat tool buttons: the app bar lies on the page colour without a line.
    rule(QStringLiteral("QToolBar"), QStringLiteral("background: %1; border: none; spacing: 6px; padding: 4px 8px;").arg(bg));
    rule(QStringLiteral("QToolButton"), QStringLiteral("background: transparent; color: %1; border: none; border-radius: 12px; "
                                                       "padding: 6px; %2")
                                            .arg(ink, font(15, 800)));
    rule(QStringLiteral("QToolButton:hover"), QStringLiteral("background: %1;").arg(css(withAlpha(c.ink, 0.06))));
    rule(QStringLiteral("QToolButton:pressed, QToolButton:checked"),
         QStringLiteral("background: %1;").arg(css(withAlpha(c.ink, 0.12))));
    rule(QStringLiteral("QListView, QTreeView, QTableView"),
         QStringLiteral("background: transparent; color: %1; border: none; outline: none; "
                        "selection-background-color: %2; selection-color: %1;")
             .arg(ink, surface2));

    // Progress, dividers, scrolling.
    rule(QStringLiteral("QProgressBar"), QStringLiteral("background: %1; border: none; border-radius: 3px; max-height: 6px; "
                                                        "text-align: center; color: transparent;")
                                             .arg(surface2));
    rule(QStringLiteral("QProgressBar::chunk"), QStringLiteral("background: %1; border-radius: 3px;").arg(accent));
    rule(QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]"),
         QStringLiteral("background: %1; border: none; max-height: 1px;").arg(line));
    rule(QStringLiteral("QScrollArea"), QStringLiteral("background: transparent; border: none;"));
    rule(QStringLiteral("QScrollBar:vertical"), QStringLiteral("background: transparent; width: 10px; margin: 2px;"));
    rule(QStringLiteral("QScrollBar:horizontal"), QStringLiteral("background: transparent; height: 10px; margin: 2px;"));
    rule(QStringLiteral("QScrollBar::handle"), QStringLiteral("background: %1; border-radius: 3px; min-height: 32px; "
                                                              "min-width: 32px;")
                                                   .arg(line));
    rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page"),
         QStringLiteral("background: none; border: none; width: 0; height: 0;"));
    rule(QStringLiteral("QCheckBox, QRadioButton"), QStringLiteral("color: %1; spacing: 8px; %2").arg(ink, font(15.5, 600)));
    return s;
}

QString scopeSelector(bool dark)
{
    return QStringLiteral("*[%1=\"%2\"]").arg(QLatin1String(scopeProperty), dark ? QStringLiteral("true") : QStringLiteral("false"));
}

// A scope's root itself: its page colour.
QString scopeRoot(const VekColors &c)
{
    return scopeSelector(c.dark) + QStringLiteral(" { background-color: %1; color: %2; }\n").arg(css(c.bg), css(c.ink));
}

// The application's sheet: the theme's palette for everything, and each palette again for
// the subtrees scoped to it. Scopes live in this one sheet rather than in sheets of their
// own, because a widget's own style sheet cuts the palette its children inherit. The
// scoped rules come once a subtree is scoped (the app itself scopes none): a rule below a
// scope is matched by looking for the scope's property on every parent of every widget
// polished, which cost the start more than all the other rules together.
QString appStyleSheet(bool dark)
{
    QString sheet = styleSheet(VekColors::of(dark));
    if (!scopes().isEmpty())
        sheet += scopeRoot(VekColors::light()) + scopeRoot(VekColors::night())
            + styleSheet(VekColors::light(), scopeSelector(false)) + styleSheet(VekColors::night(), scopeSelector(true));
    return sheet;
}

// Runs a widget's restyles before its first show and on every palette change, in the order
// they were given, so a later restyle (a status colour over a label's tone) wins every
// round. One follower per widget: separate event filters would run newest first on a
// polish but oldest first on a palette change, and the colour would depend on which came
// last.
class Follower final : public QObject {
public:
    static void add(QWidget *widget, std::function<void()> restyle)
    {
        for (QObject *child : widget->children())
            if (auto *follower = dynamic_cast<Follower *>(child)) {
                follower->m_restyles.push_back(std::move(restyle));
                return;
            }
        new Follower(widget, std::move(restyle));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A widget made before it was put into a scope picks the scope up when polished.
        if (event->type() == QEvent::Polish || event->type() == QEvent::ParentChange)
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    Follower(QWidget *widget, std::function<void()> restyle) : QObject(widget)
    {
        m_restyles.push_back(std::move(restyle));
        widget->installEventFilter(this);
        connect(VekTheme::get(), &VekTheme::changed, this, [this] { run(); });
    }

    void run()
    {
        // A restyle that sets a style sheet polishes again; that round is not needed.
        if (m_running)
            return;
        m_running = true;
        // By index, in a deque: a restyle may add another one to this widget, and the one
        // running stays where it is.
        for (std::size_t i = 0; i < m_restyles.size(); ++i)
            m_restyles[i]();
        m_running = false;
    }

    std::deque<std::function<void()>> m_restyles;
    bool m_running = false;
};

} // namespace

WidgetTheme vekTheme(bool dark)
{
    const VekColors &c = VekColors::of(dark);
    return {qtPalette(c), styleSheet(c)};
}

VekTheme::VekTheme(QObject *parent) : QObject(parent) {}

VekTheme *VekTheme::get()
{
    static QPointer<VekTheme> theme;
    if (!theme) {
        Q_ASSERT_X(qApp, "VekTheme::get", "the theme needs the application object");
        theme = new VekTheme(qApp);
        // The keys that go with the look: Return presses a focused button or sends a form.
        installEnterKey();
    }
    return theme;
}

const VekColors &VekTheme::vek(const QWidget *widget)
{
    const QHash<const QWidget *, bool> &scoped = scopes();
    if (!scoped.isEmpty())
        for (const QWidget *w = widget; w; w = w->parentWidget())
            if (const auto it = scoped.constFind(w); it != scoped.cend())
                return VekColors::of(*it);
    return VekColors::of(get()->m_shownDark);
}

void VekTheme::scope(QWidget *root, bool dark)
{
    // Under a style sheet Qt does not hand a parent's palette down to styled children, so
    // a scope is made of style sheet rules keyed on this property (see appStyleSheet);
    // they are read when a widget is polished.
    root->setProperty(scopeProperty, dark);
    if (!scopes().contains(root))
        QObject::connect(root, &QObject::destroyed, get(), [root] { scopes().remove(root); });
    scopes().insert(root, dark);
    if (!qApp->styleSheet().contains(scopeSelector(dark)))
        qApp->setStyleSheet(appStyleSheet(get()->m_shownDark));
    QList<QWidget *> subtree = root->findChildren<QWidget *>();
    subtree.prepend(root);
    for (QWidget *w : std::as_const(subtree)) {
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    Q_EMIT get()->changed();
}

void setButtonKind(QPushButton *button, ButtonKind kind)
{
    // The style sheet's selectors match the property's text.
    switch (kind) {
    case ButtonKind::filled:
        button->setProperty("kind", QVariant());
        return;
    case ButtonKind::outlined:
        button->setProperty("kind", QStringLiteral("outlined"));
        return;
    case ButtonKind::text:
        button->setProperty("kind", QStringLiteral("text"));
        return;
    }
}

void VekTheme::setTextColor(QLabel *label, const QColor &color)
{
    const QString sheet = QStringLiteral("color: %1;").arg(css(color));
    // Setting a sheet polishes the label again; skip it when nothing changes.
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

void VekTheme::setTextStyle(QLabel *label, TextRole role)
{
    label->setFont(textStyle(role, vek(label)).font);
    follow(label, [label, role] { setTextColor(label, textStyle(role, vek(label)).color); });
}

QString VekTheme::fontRule(qreal px, int weight)
{
    return font(px, weight);
}

void VekTheme::follow(QWidget *widget, std::function<void()> restyle)
{
    restyle();
    Follower::add(widget, std::move(restyle));
}

void VekTheme::show(bool dark)
{
    const bool switched = dark != m_shownDark;
    m_shownDark = dark;
    qApp->setStyleSheet(appStyleSheet(dark));
    if (switched)
        Q_EMIT changed();
}

void VekTheme::apply(bool dark)
{
    delete m_animation;
    m_fromDark = dark;
    QApplication::setFont(nunito(15.5, 600));
    QApplication::setPalette(qtPalette(VekColors::of(dark)));
    show(dark);
}

void VekTheme::step(bool to, qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    const VekColors &from = VekColors::of(m_fromDark);
    const bool shown = t < 0.5 ? m_fromDark : to;
    if (shown != m_shownDark) {
        QApplication::setPalette(qtPalette(VekColors::of(shown)));
        show(shown);
    }
    QApplication::setPalette(blend(qtPalette(from), qtPalette(VekColors::of(to)), t));
}

void VekTheme::animateTo(bool dark)
{
    // A change while another runs starts from the palette shown now.
    delete m_animation;
    m_fromDark = m_shownDark;
    if (dark == m_fromDark) {
        step(dark, 1);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(switchMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, dark](const QVariant &value) { step(dark, value.toReal()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, dark] {
        m_fromDark = dark;
        animation->deleteLater();
    });
    m_animation = animation;
    animation->start();
}

} // namespace vek
