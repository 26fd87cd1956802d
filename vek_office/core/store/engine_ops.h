#pragma once

// The operations the owner's commands name to the engine as text: the last part of a path
// ("/api/human/<op>") or a value in the body ("scope", "action", "op"). The engine and the
// other apps of the office rely on these words, so each is written here once; the code
// names an operation by its enum, and a misspelt one does not compile.

#include "vek_office/core/base/json_read.h"

namespace vek {

// A request to a human contractor: POST /api/human/<op>.
enum class HumanOp { draft, update, pack, sent, cancel, reveal, zip, accept, rework, paid, say, read };
// The office's own payments: POST /api/pay/<op>.
enum class PayOp { add, sub, remove };
// The owner's decision on a payment request: the "action" of POST /api/pay/decide.
enum class PayAction { approve, decline, paid };
// The owner's answer to a permission request: the "scope" of POST /api/perms/decide.
enum class PermScope { always, agent, all, deny, close };
// Partner offices: POST /api/partner/<op>.
enum class PartnerOp { invite, accept, remove, ask, decide, settings };
// The floor plan: the "op" of POST /api/office.
enum class OfficeOp { openspace, tidy, undo, swap, zone };

constexpr const char *wireName(HumanOp op)
{
    switch (op) {
    case HumanOp::draft: return "draft";
    case HumanOp::update: return "update";
    case HumanOp::pack: return "pack";
    case HumanOp::sent: return "sent";
    case HumanOp::cancel: return "cancel";
    case HumanOp::reveal: return "reveal";
    case HumanOp::zip: return "zip";
    case HumanOp::accept: return "accept";
    case HumanOp::rework: return "rework";
    case HumanOp::paid: return "paid";
    case HumanOp::say: return "say";
    case HumanOp::read: return "read";
    }
    return "";
}

constexpr const char *wireName(PayOp op)
{
    switch (op) {
    case PayOp::add: return "add";
    case PayOp::sub: return "sub";
    case PayOp::remove: return "remove";
    }
    return "";
}

constexpr const char *wireName(PayAction action)
{
    switch (action) {
    case PayAction::approve: return "approve";
    case PayAction::decline: return "decline";
    case PayAction::paid: return "paid";
    }
    return "";
}

constexpr const char *wireName(PermScope scope)
{
    switch (scope) {
    case PermScope::always: return "always";
    case PermScope::agent: return "agent";
    case PermScope::all: return "all";
    case PermScope::deny: return "deny";
    case PermScope::close: return "close";
    }
    return "";
}

constexpr const char *wireName(PartnerOp op)
{
    switch (op) {
    case PartnerOp::invite: return "invite";
    case PartnerOp::accept: return "accept";
    case PartnerOp::remove: return "remove";
    case PartnerOp::ask: return "ask";
    case PartnerOp::decide: return "decide";
    case PartnerOp::settings: return "settings";
    }
    return "";
}

constexpr const char *wireName(OfficeOp op)
{
    switch (op) {
    case OfficeOp::openspace: return "openspace";
    case OfficeOp::tidy: return "tidy";
    case OfficeOp::undo: return "undo";
    case OfficeOp::swap: return "swap";
    case OfficeOp::zone: return "zone";
    }
    return "";
}

// The map VekStore::officeOp sends: {"op": op} followed by the entries of args.
inline Json officeOperation(OfficeOp op, const Json &args = Json::object())
{
    Json operation{{"op", wireName(op)}};
    for (auto it = args.begin(); it != args.end(); ++it)
        operation[it.key()] = it.value();
    return operation;
}

} // namespace vek
