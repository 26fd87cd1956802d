#pragma once

// An engine that lists thousands of staff: its meta and state documents. The director sits
// alone in a room of 12 x 10; everyone else is spread over seven departments of 16 x 12, each
// member with a role, a line about them, a look, furniture, a quick action and a picture;
// every tenth is at work. 20,000 members make a meta of some 10 MB.

#include "vek_office/core/base/json_read.h"

#include <string>

namespace vektest {

inline std::string crowdMemberId(int i)
{
    return i == 0 ? std::string("tavo") : "agent" + std::to_string(i);
}

// Adds a member to an object without looking for the key first (the keys are all new):
// an object of thousands of keys is made in linear time.
inline void addMember(vek::Json &object, const std::string &key, vek::Json value)
{
    object.get_ref<vek::Json::object_t &>().Container::emplace_back(key, std::move(value));
}

inline vek::Json crowdMeta(int n)
{
    static const char *const depts[] = {"dev", "sales", "crea", "tumo", "prod", "music", "ops"};
    vek::Json zones = {{"dir", {{"name", "Директор"}, {"zone", {0, 0, 12, 10}}}}};
    for (int d = 0; d < 7; ++d)
        zones[depts[d]] = {{"name", std::string("Отдел ") + depts[d]}, {"zone", {12 + (d % 4) * 16, (d / 4) * 12, 16, 12}}};
    vek::Json staff = vek::Json::array({{{"id", "tavo"}, {"name", "Таво"}, {"role", "директор"}, {"dept", "dir"}}});
    vek::Json actions = vek::Json::object();
    vek::Json avatars = vek::Json::object();
    for (int i = 1; i < n; ++i) {
        const std::string id = crowdMemberId(i);
        staff.push_back({{"id", id},
                         {"name", "Сотрудник " + std::to_string(i)},
                         {"role", "специалист по работе с клиентами и отчётам"},
                         {"dept", depts[i % 7]},
                         {"about", "Готовит отчёты, отвечает клиентам, ведёт таблицы и напоминает о сроках команды."},
                         {"look", {{"skin", "#e6b892"}, {"hair", "#2b2118"}, {"shirt", "#3a3f4a"}, {"style", "short"}}},
                         {"furniture", {{"desk", "basic"}, {"chair", "office"}}}});
        addMember(actions, id, {{{"label", "Отчёт"}, {"prompt", "Сделай отчёт за неделю"}}});
        addMember(avatars, id, {{"ax", 100}, {"ay", 200}, {"ppu", 120}, {"v", 1}});
    }
    return {{"depts", zones},  {"staff", staff},   {"actions", actions}, {"avatars", avatars},
            {"name", "Большой офис"}, {"short", "Большой"}, {"director", "tavo"},  {"size", {80, 26}}};
}

inline vek::Json crowdState(int n)
{
    vek::Json agents = vek::Json::object();
    for (int i = 1; i < n; ++i)
        addMember(agents, crowdMemberId(i),
                  {{"status", i % 10 ? "idle" : "working"}, {"activity", "готовит отчёт"}, {"model", "sonnet"}});
    return {{"runner", "cli"}, {"tasks", vek::Json::array()}, {"agents", agents}};
}

} // namespace vektest
