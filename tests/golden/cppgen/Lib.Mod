MODULE Lib; (* a base record for others to extend; no statements *)
  CONST Size* = 4;
  TYPE
    Base* = RECORD id*: INTEGER END;
    Ptr* = POINTER TO Base;
    Ext* = RECORD (Base) x*: INTEGER END;
    ExtPtr* = POINTER TO Ext;
END Lib.
