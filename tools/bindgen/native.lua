---@meta
-- The part of the script view that no class table describes: the root of every object class and
-- the functions that the host puts under Native beside the classes.

Native = Native or {}

--- Whatever has identity: a scene object, a component, an asset, a manager. A destroyed object
--- tests as null through every reference (see `Native.isnull`).
---@class Object

--- The payload of a post on the native event bus, handed to the methods that take part in it
--- (`OnDiveLod(message)` and the like); a script passes on a message it was given.
---@class IMessage

--- Replaces a compiled method for scripts and for compiled callers alike. A patch of an instance
--- method gets `self` first; nil takes the patch away. Fails naming the class when it has no
--- such method.
---@param class table the class table, as `Native.Velk.GameUtility`
---@param name string the method's script name
---@param fn function|nil the replacement, or nil
function Native.patch(class, name, fn) end

--- The class's own version of a method, past any patch: call it as `base(self, ...)` for an
--- instance method. A patch uses it to wrap what it replaced.
---@param class table the class table
---@param name string the method's script name
---@return function
function Native.base(class, name) end

--- True for nil and for an object that has been destroyed (or gone back to its pool).
---@param value any
---@return boolean
function Native.isnull(value) end
