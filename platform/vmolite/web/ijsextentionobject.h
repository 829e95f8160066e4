#pragma once

#include "vmolite/web/jscoretypes.h"

// {E901E763-9B76-40DB-AC4D-53EBD8283B32}
constexpr IID IID_IJSExtentionObject = {
    0xE901E763, 0x9B76, 0x40DB, {0xAC, 0x4D, 0x53, 0xEB, 0xD8, 0x28, 0x3B, 0x32}};

// What the JavaScript core talks to an extension object through.
struct IJSExtentionObject : IUnknown
{
    static const IID& interfaceId() { return IID_IJSExtentionObject; }

    virtual ~IJSExtentionObject() = default;
    virtual std::int32_t getClassId() = 0;
    // Reads a property: its member gets (p4 result, p5 error).
    virtual HRESULT getProperty(const JsCallerContext* context, const char16_t* identifier, void* p3,
                                VARIANT* p4, KJSVariant* p5) = 0;
    // Writes a property: its member gets (p3 value, p4 error).
    virtual HRESULT setProperty(const JsCallerContext* context, const char16_t* identifier, JsArgs* p3,
                                KJSVariant* p4) = 0;
    virtual HRESULT invokeMethod(const JsCallerContext* context, const char16_t* identifier, JsArgs* args,
                                 VARIANT* result, void* p5, KJSVariant* p6) = 0;
    virtual HRESULT initialize(const JsCallerContext* context, JsBinding* binding) = 0;
    virtual void* getContext() = 0;
    virtual void reserved() = 0;
    virtual void setContext(void* context) = 0;
    virtual void getFlags(std::uint32_t* flags) = 0;
    virtual void setFlags(std::uint32_t flags) = 0;
};
