#pragma once

// The frame of a screen whose content comes later: a title, a short note in the middle
// and, for a page pushed above the root, a "Назад" button that closes it.

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vek {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, const QString &note, bool asPage, QWidget *parent = nullptr);

    QString title() const;
    QString note() const;

protected:
    void setTitle(const QString &title);
    void setNote(const QString &note);
    // The column under the title, for the few live parts a placeholder has.
    QVBoxLayout *body() const { return m_body; }
    // The body takes all the room under the title; the note moves up under the title.
    void fillBody();

private:
    QLabel *m_title;
    QLabel *m_note;
    QVBoxLayout *m_body;
};

} // namespace vek
