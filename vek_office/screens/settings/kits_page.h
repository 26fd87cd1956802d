#pragma once

#include "vek_office/screens/placeholder_page.h"

namespace vek {

class VekStore;

class KitsPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit KitsPage(VekStore &store, QWidget *parent = nullptr);

private:
    VekStore &m_store;
};

} // namespace vek
