/*
 * Adds to IDispatch a direct call that takes a whole argument list.
 */
#pragma once

#include "vmolite/web/kjsvariantlist.h"

// {E28841E7-AD3B-4D08-9148-FEE0EA05F3C0}
constexpr IID IID_IJSFunction = {
    0xE28841E7, 0xAD3B, 0x4D08, {0x91, 0x48, 0xFE, 0xE0, 0xEA, 0x05, 0xF3, 0xC0}};

// A page's JavaScript function, held as VT_DISPATCH.
struct IJSFunction : IDispatch
{
    static const IID& interfaceId() { return IID_IJSFunction; }

    virtual HRESULT call(const KJSVariantList& args) = 0;

protected:
    // Protected, so holders end their use with Release(), not delete.
    ~IJSFunction() = default;
};
