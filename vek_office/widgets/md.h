#pragma once

// The markdown view of agent answers, task results and engine texts: GitHub-flavoured
// markdown in the app's type, a single line break kept as a line break, every code block
// shown as a CopyBox, links opened in the system browser.
//
// Agent text is outside input: raw HTML in it is shown as text, never interpreted, and
// only http, https and mailto links are opened; any other scheme is shown, not followed.

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QVBoxLayout;

namespace vek {

class CopyBox;

class Md : public QWidget {
    Q_OBJECT
public:
    explicit Md(const QString &markdown, QWidget *parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString &markdown);

    // The code blocks as shown, in order.
    QList<CopyBox *> copyBoxes() const;
    // The text blocks between code blocks, as rich text (for tests and previews).
    QStringList htmlBlocks() const;

    // Follows a link: opened in the system browser when its scheme is http, https or
    // mailto; anything else (file:, javascript:, custom schemes, no target) does nothing.
    // Returns whether it was handed to the browser.
    static bool openLink(const QString &href);

    // One segment of a rendered text: rich text, or the plain text of a code block with the
    // depth of lists and quotes it stands in.
    struct Segment {
        bool code = false;
        QString text;
        int depth = 0;
    };
    // Parses markdown into segments with the given palette (the widget calls it on every
    // build and theme change).
    static QList<Segment> render(const QString &markdown, bool dark);

private:
    void rebuild();

    QString m_markdown;
    QString m_shown; // the text and palette the children show
    QVBoxLayout *m_layout;
};

} // namespace vek
