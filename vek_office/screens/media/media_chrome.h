#pragma once

// Pieces shared by the dark media pages (picture zoom, video, markup, crop): they are
// black whatever the theme, with a black bar whose content is white.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWheelEvent;

namespace vek {

// The bar: a back arrow that closes the page, the title in one line (15, bold, cut with
// an ellipsis) and room for actions on the right.
class MediaBar final : public QWidget {
    Q_OBJECT
public:
    explicit MediaBar(const QString &title, QWidget *parent = nullptr);

    void addAction(QWidget *action);
    QToolButton *backButton() const { return m_back; }
    QString title() const { return m_titleText; }

Q_SIGNALS:
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_back;
    QLabel *m_title;
    QString m_titleText;
    QHBoxLayout *m_actions;
};

// Makes a page black with white text whatever the theme.
void makeMediaPage(QWidget *page);

// Pops page from its navigator when it is the top page.
void closePage(QWidget *page);

// A wheel turn as a scroll distance in logical pixels, positive towards the owner (the
// wheel turned away gives a negative value): a touchpad's pixels, else 100 a notch.
qreal wheelPixels(const QWheelEvent *event);

} // namespace vek
