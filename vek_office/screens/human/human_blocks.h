#pragma once

// The blocks the sections of a request's page are made of: a section label, a read-only
// text under a label, the message card for the executor and the column of a section.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

class TintCard;

// A section label in bold muted type with an optional smaller second line.
class HumanSectionLabel final : public QWidget {
public:
    explicit HumanSectionLabel(const QString &text = QString(), const QString &hint = QString());
    void set(const QString &text, const QString &hint = QString());
    QString text() const;
    QString hint() const;

private:
    QLabel *m_text;
    QLabel *m_hint;
};

// A label over a selectable text; hidden while the text is blank.
class HumanReadBlock final : public QWidget {
public:
    explicit HumanReadBlock(const QString &label);
    void set(const QString &text);

private:
    HumanSectionLabel *m_label;
    QLabel *m_text;
};

// The message for the executor with its copy, folder and archive buttons. The folder and
// archive buttons join sending, the buttons disabled while an operation runs.
class HumanMessageCard final : public QWidget {
public:
    HumanMessageCard(std::function<void(QString)> copy, std::function<void()> folder, std::function<void()> zip,
                     QList<QPushButton *> &sending);
    void set(const QString &title, const QString &message, bool hasFolder);
    QString title() const;

private:
    TintCard *m_card;
    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_folder;
    QPushButton *m_zip;
};

// The column of one section of the page.
QVBoxLayout *humanSectionColumn(QWidget *section, int spacing);

} // namespace vek
