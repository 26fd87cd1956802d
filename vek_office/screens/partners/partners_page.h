#pragma once

#include "vek_office/screens/placeholder_page.h"

#include <optional>

namespace vek {

class VekStore;

// Partner offices. Opened with an invitation code, it offers to link with that office.
class PartnersPage final : public PlaceholderPage {
    Q_OBJECT
public:
    PartnersPage(VekStore &store, std::optional<QString> code = std::nullopt, QWidget *parent = nullptr);

    const std::optional<QString> &code() const { return m_code; }

private:
    VekStore &m_store;
    std::optional<QString> m_code;
};

} // namespace vek
