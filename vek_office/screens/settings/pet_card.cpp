#include "vek_office/screens/settings/pet_card.h"

#include "vek_office/core/store/store.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/widgets/toggles.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

namespace {
const QString kCat = QStringLiteral("cat");
const QString kDog = QStringLiteral("dog");
} // namespace

PetCard::PetCard(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_kind(new SegmentedControl({{QStringLiteral("🐈‍⬛  Кот"), kCat}, {QStringLiteral("🐶  Собачка"), kDog}}))
    , m_label(textLabel(QString(), 13.5, 800, Tone::muted))
    , m_name(new QLineEdit(store.petName()))
    , m_sound(new VekSwitch(store.catSound()))
    , m_soundRow(new TitledRow(icons::star, QString(), QString(), {}, false, m_sound))
{
    setObjectName(QStringLiteral("PetCard"));
    m_kind->setObjectName(QStringLiteral("petKind"));
    m_name->setObjectName(QStringLiteral("petName"));
    m_sound->setObjectName(QStringLiteral("petSound"));
    m_name->setMaxLength(maxName);
    m_name->setAccessibleName(QStringLiteral("Имя питомца"));
    m_dog = store.petIsDog();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_kind);
    column->addSpacing(4);
    column->addWidget(m_label);
    column->addWidget(m_name);
    m_soundRow->layout()->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_soundRow);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new VekCard(content));

    connect(m_kind, &SegmentedControl::picked, this, [this](const QString &value) { pick(value == kDog); });
    // Every change the owner makes is saved for the pet the card shows; the store trims it.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { this->store().setPetName(m_dog, text); });
    connect(m_sound, &VekSwitch::flipRequested, this, [this](bool on) { this->store().setCatSound(on); });
    followStore(this);
}

void PetCard::pick(bool dog)
{
    VekStore &s = store();
    s.setPetIsDog(dog);
    m_dog = dog;
    // The name of the pet now chosen, or its default; setting it saves nothing new.
    m_name->setText(s.petName());
    refresh();
}

void PetCard::refresh()
{
    const VekStore &s = store();
    m_dog = s.petIsDog();
    m_kind->setValue(m_dog ? kDog : kCat);
    m_label->setText(m_dog ? QStringLiteral("Белая мальтезе. Имя:") : QStringLiteral("Чёрно-белый кот. Имя:"));
    m_name->setPlaceholderText(m_dog ? QStringLiteral("Снежок") : QStringLiteral("Томас"));
    m_sound->setOn(s.catSound());
    m_soundRow->setTitle(s.petName() + (m_dog ? QStringLiteral(" тявкает") : QStringLiteral(" мяукает")));
    m_soundRow->setSubtitle(m_dog ? QStringLiteral("Нажми на собачку в офисе — гавкнет")
                                  : QStringLiteral("Нажми на кота в офисе — мяукнет"));
}

} // namespace vek
