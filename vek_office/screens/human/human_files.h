#pragma once

// The files of a request's package on its page: one row per file or folder with its tick,
// name and size. The page owns the files and their ticks; the list shows them.

#include "vek_office/core/records/partner_models.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QVBoxLayout;

namespace vek {

class HumanFileList final : public QWidget {
public:
    explicit HumanFileList(QWidget *parent = nullptr);

    // Brings the rows up to the files: built anew when the paths change, the ticks set
    // without telling onTick.
    void set(const QList<HumanFile> &files);
    const QList<QCheckBox *> &ticks() const { return m_ticks; }

    // The owner ticked a file on or off.
    std::function<void(const QString &path, bool on)> onTick;

private:
    QVBoxLayout *m_rows;
    QList<QCheckBox *> m_ticks;
    QStringList m_rowPaths;
};

} // namespace vek
