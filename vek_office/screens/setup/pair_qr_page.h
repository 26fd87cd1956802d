#pragma once

// "Подключить телефон": asks the office for its connect token and addresses, makes the
// pairing link with the office's name and shows it as a large QR code with three short
// steps for the phone. The code carries the office's key, so it stays covered until the
// owner asks to see it; neither the token nor the link is logged or kept anywhere.
// After a fresh installation (fromSetup) the page also says the office works and offers
// "Дальше".

#include "vek_office/core/account/office_link.h"

#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QStackedWidget;

namespace vek {

class QrCode;
class Spinner;
class VekStore;

class PairQrPage final : public QWidget {
    Q_OBJECT
public:
    explicit PairQrPage(VekStore &store, bool fromSetup = false, QWidget *parent = nullptr);

    // The address of the phone app's store page ("" hides the store block). By default the
    // environment's VEK_PHONE_APP_URL.
    static QString storeAddress();
    static void setStoreAddress(const QString &address);

    bool fromSetup() const { return m_fromSetup; }
    std::optional<OfficeCode> code() const { return m_code; }
    std::optional<QString> error() const { return m_error; }
    // The big code (nullptr until loaded), whether it is uncovered, and uncovering it.
    QrCode *bigCode() const { return m_big; }
    bool codeShown() const;
    void showCode();

    QCoro::Task<> load();

private:
    void render();
    QWidget *step(int number, const QString &text, QWidget *extra = nullptr);
    QWidget *appStore();

    VekStore &m_store;
    bool m_fromSetup;
    std::optional<OfficeCode> m_code;
    std::optional<QString> m_error;

    QLabel *m_errorLine;
    Spinner *m_spinner;
    QWidget *m_shown;
    QStackedWidget *m_cover;
    QrCode *m_big = nullptr;
};

} // namespace vek
