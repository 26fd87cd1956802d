#pragma once

// The application view and the gate above the root screen.

#include <QWidget>

namespace vek {

class Navigator;
class VekStore;

// The app's top widget: the theme and locale, and the one page stack with the gate at
// its bottom. It follows the store's theme mode.
class VekApp final : public QWidget {
    Q_OBJECT
public:
    explicit VekApp(VekStore &store, QWidget *parent = nullptr);

    Navigator &navigator() const { return *m_nav; }

private:
    void applyTheme(bool animated);

    VekStore &m_store;
    Navigator *m_nav;
};

// The home page: builds the root screen. Sign-in never blocks the app.
class AuthGate final : public QWidget {
    Q_OBJECT
public:
    explicit AuthGate(VekStore &store, QWidget *parent = nullptr);
};

} // namespace vek
