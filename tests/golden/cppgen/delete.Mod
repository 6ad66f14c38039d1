MODULE delete; (* named like a C++ keyword *)
  VAR this*: INTEGER;

  PROCEDURE new*(x: INTEGER): INTEGER;
    RETURN x + this
  END new;

BEGIN this := 0
END delete.
