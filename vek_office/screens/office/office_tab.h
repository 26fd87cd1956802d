#pragma once

#include "vek_office/screens/placeholder_page.h"
#include "vek_office/screens/store_view.h"

#include <functional>

class QPushButton;

namespace vek {

class DemoBanner;

// The office tab. Its painted office comes later; today it shows the office's name, the
// staff at work, shortcuts into the inbox, and the sample-office banner.
class OfficeTab final : public PlaceholderPage, public StoreView {
    Q_OBJECT
public:
    using OpenInbox = std::function<void(const QString &filter)>;
    using OpenStudio = std::function<void(int section)>;

    OfficeTab(VekStore &store, OpenInbox openInbox, OpenStudio openStudio, QWidget *parent = nullptr);

    // The root screen runs the office's animations only while this tab is selected.
    void setAnimating(bool on) { m_animating = on; }
    bool animating() const { return m_animating; }

    static QString demoBannerText();

protected:
    void refresh() override;

private:
    OpenInbox m_openInbox;
    OpenStudio m_openStudio;
    QWidget *m_banner;
    QPushButton *m_needs;
    bool m_animating = false;
};

} // namespace vek
