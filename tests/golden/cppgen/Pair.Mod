MODULE First; (* first's own *)
  VAR i*: INTEGER;
BEGIN
  i := 1 (* first's statement *)
END First.

(* between the modules: the second module's *)
MODULE Second; (* second's own *)
  IMPORT First;
BEGIN
  First.i := 2
END Second.
