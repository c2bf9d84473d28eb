#pragma once
// The abstract control factory (control ids to cell controls, registration of controls and
// user attributes, feature objects, window classes) and the control ids. The standard factory
// lives with the controls (grid/controls/gxctlfactory.h).

#include "grid/core/gxids.h"
#include "platform/base/pvdefs.h"

class CGXControl;
class CGXGridCore;
class CGXStylesMap;

class CGXAbstractControlFactory {
public:
    virtual ~CGXAbstractControlFactory() = default;
    virtual CGXControl* CreateControl(UINT nID, CGXGridCore* pGrid) = 0;
    virtual void RegisterControls(CGXStylesMap* pStylesMap) = 0;
    virtual void RegisterUserAttributes(CGXStylesMap* pStylesMap) = 0;
    virtual void InstallGridFeatures(CGXGridCore* pGrid) = 0;
    virtual void InstallSupportFeatures() = 0;
    virtual void RegisterWindowClasses(HINSTANCE hInstance) = 0;
    virtual void UnregisterWindowClasses(HINSTANCE hInstance) = 0;
};
