#pragma once

// The row of quick chips under the chat's log, scrolling sideways: "Смотреть браузер"
// while the agent's office browser is fresh, the newest picture offered, then the agent's
// next steps (filled with the accent) or its quick tasks. The chips are made again only
// when what they say changed. The chat view decides what shows and does what a chip asks.

#include "vek_office/core/records/models.h"

#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QWheelEvent;

namespace vek {

class RecentPhoto;
class RecentPhotoChip;

class ChatChipRow final : public QScrollArea {
public:
    // The photo chip offers photo's picture and calls addRecent when tapped.
    ChatChipRow(RecentPhoto *photo, std::function<void()> addRecent, QWidget *parent);

    void setChips(const QList<QuickAction> &quick, bool browser);
    RecentPhotoChip *photoChip() const { return m_photoChip; }
    // While a message uploads the newest-photo chip is held with the composer's buttons.
    void setUploading(bool uploading);
    // The chips' labels, in order (the browser chip first when it shows).
    QStringList labels() const;

    // A tap on "Смотреть браузер".
    std::function<void()> onBrowser;
    // A tap on a quick chip: its prompt, and its label unless it is a next step.
    std::function<void(const QString &prompt, const std::optional<QString> &label)> onQuick;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chain();

    QHBoxLayout *m_chipRow;
    RecentPhotoChip *m_photoChip;
    QString m_chipSignature;
};

} // namespace vek
