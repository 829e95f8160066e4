#pragma once

// Records exchanged between the host's JavaScript core and its extension objects.

#include "vmolite/web/kjsvariant.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct IJSExtentionObject;
struct JsBinding; // the core's page binding; extension objects only pass it on

// Identifies the calling page; (-1, -1) means no particular caller.
struct JsCallerContext
{
    std::int32_t id;
    std::int32_t padding;
    std::int64_t value;
};
static_assert(sizeof(JsCallerContext) == 16, "caller context keeps its 16-byte layout");

constexpr JsCallerContext kNoParticularCaller = {-1, 0, -1};

inline bool operator==(const JsCallerContext& a, const JsCallerContext& b)
{
    return a.id == b.id && a.value == b.value;
}
inline bool operator!=(const JsCallerContext& a, const JsCallerContext& b)
{
    return !(a == b);
}

// The arguments of one call: `count` variants starting at `items`.
struct JsArgs
{
    std::uint64_t count;
    KJSVariant* items;
};
static_assert(sizeof(JsArgs) == 16, "argument array keeps its 16-byte layout");

enum JsParamKind : std::uint32_t
{
    JsParamRequired = 0,
    JsParamOptional = 1,
    JsParamRest = 2, // takes all remaining arguments
};

// How a method declares one parameter to the class registry.
struct JsParamDesc
{
    std::uint32_t vt; // VT_BSTR, VT_BOOL or VT_VARIANT
    std::uint32_t kind;
    const char16_t* name; // null for a rest parameter
    std::uint64_t reserved;
};
static_assert(sizeof(JsParamDesc) == 24, "parameter descriptor keeps its 24-byte layout");

// Every method and event method: (object, caller, arguments, result, error).
// A failing member puts a message into the error and answers E_FAIL.
using JsNativeFn = HRESULT (*)(IJSExtentionObject* object, const JsCallerContext* context, JsArgs* args,
                               VARIANT* result, KJSVariant* error);

enum JsMemberKind
{
    JsMemberMethod = 0,
    JsMemberPropertyRead = 1,
    JsMemberPropertyWrite = 2,
};

struct JsParamRecord
{
    std::uint32_t vt = 0;
    std::uint32_t kind = 0;
    bool named = false;
    std::u16string name;
};

struct JsMemberRecord
{
    std::u16string name;
    int kind = JsMemberMethod;
    VARTYPE resultType = VT_EMPTY;
    JsNativeFn function = nullptr;
    std::vector<JsParamRecord> params;
};

// Built by an extension object while it registers its methods; discarded after.
struct JsRegRecord
{
    std::vector<JsMemberRecord> members;
};

// One per extension class, filled by the class registry; empty members mean the
// methods are not registered yet.
struct JsClassInfo
{
    std::uint64_t word = 0;
    std::map<std::u16string, JsMemberRecord> members;
    std::vector<std::u16string> order; // names in registration order
};
