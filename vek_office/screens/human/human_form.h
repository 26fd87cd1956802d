#pragma once

// The draft of a request on its page: the task, the person, the terms, the files of the
// package, the packing and the message for the executor. The editors are the page's; the
// section places them and shows what goes with them.

#include "vek_office/core/records/partner_models.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace vek {

class HumanFileList;
class HumanMessageCard;
class HumanRequestPage;
class Spinner;
class WrapRow;

class HumanFormSection final : public QWidget {
public:
    explicit HumanFormSection(HumanRequestPage &page);

    void refresh(const HumanRequest &request);
    // Shows the page's files and ticks.
    void refreshFiles();

    // The person chips in list order, and "Добавить" after them.
    QList<QAbstractButton *> personChips() const;
    QList<QCheckBox *> fileTicks() const;
    HumanFileList *fileList() const { return m_files; }

private:
    void refreshPeople();

    HumanRequestPage &m_page;
    QLabel *m_askedLine = nullptr;
    WrapRow *m_chips = nullptr;
    QList<QAbstractButton *> m_chipButtons;
    QAbstractButton *m_addPerson = nullptr;
    QLabel *m_noPeople = nullptr;
    HumanFileList *m_files = nullptr;
    QPushButton *m_pack = nullptr;
    Spinner *m_packRing = nullptr;
    QWidget *m_ready = nullptr;
    HumanMessageCard *m_formMessage = nullptr;
    QLabel *m_skipped = nullptr;
};

} // namespace vek
