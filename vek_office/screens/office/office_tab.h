#pragma once

#include "vek_office/screens/placeholder_page.h"
#include "vek_office/screens/store_view.h"

#include <functional>

class QPushButton;

namespace vek {

class DemoBanner;
class OfficeView;

// The office tab: the office's name and counts, the sample-office banner, a shortcut into
// the inbox, and under them the painted office.
class OfficeTab final : public PlaceholderPage, public StoreView {
    Q_OBJECT
public:
    using OpenInbox = std::function<void(const QString &filter)>;
    using OpenStudio = std::function<void(int section)>;

    OfficeTab(VekStore &store, OpenInbox openInbox, OpenStudio openStudio, QWidget *parent = nullptr);

    // The root screen runs the office's animations only while this tab is selected.
    void setAnimating(bool on);
    bool animating() const { return m_animating; }
    OfficeView *view() const { return m_view; }

    static QString demoBannerText();

protected:
    void refresh() override;

private:
    OpenInbox m_openInbox;
    OpenStudio m_openStudio;
    QWidget *m_banner;
    QPushButton *m_needs;
    OfficeView *m_view;
    bool m_animating = false;
};

} // namespace vek
