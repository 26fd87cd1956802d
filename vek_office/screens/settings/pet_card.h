#pragma once

// The office pet, a card of the settings page: a cat or a dog, its name and whether it
// answers a tap in the office with a sound. All three are preferences of this device,
// kept by the store; the scene's pet follows them. The meows and barks are the app's own,
// synthesised by tools/pet_sounds.cpp, so the card credits no recording.

#include "vek_office/screens/store_view.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace vek {

class SegmentedControl;
class TitledRow;
class VekSwitch;

class PetCard final : public QWidget, public StoreView {
    Q_OBJECT
public:
    static constexpr int maxName = 20;

    explicit PetCard(VekStore &store, QWidget *parent = nullptr);

    SegmentedControl *kind() const { return m_kind; }
    QLabel *label() const { return m_label; }
    QLineEdit *nameField() const { return m_name; }
    VekSwitch *soundSwitch() const { return m_sound; }
    TitledRow *soundRow() const { return m_soundRow; }

    // A pick of the pet (true: the dog).
    void pick(bool dog);

protected:
    void refresh() override;

private:
    SegmentedControl *m_kind;
    QLabel *m_label;
    QLineEdit *m_name;
    VekSwitch *m_sound;
    TitledRow *m_soundRow;
    bool m_dog = false; // the pet shown at the last refresh
};

} // namespace vek
