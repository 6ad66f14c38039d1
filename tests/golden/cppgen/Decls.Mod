(* Before the module head: written at the class head, like those on the MODULE line. *)
MODULE Decls; (* on the MODULE line *)
  IMPORT L := Lib, Host, Lib;

  CONST
    N* = 10; (* on the line of N, with */ inside *)
    M = N * 2 + L.Size;
    Pi = 3.14;
    Ch = "x"; Quote = "'"; Back = "\"; Path = "C:\dir";
    Tab = 9X; Mask = 0FFH; Padded = 007;
    Flags = {0, 2 .. 4};
    Yes = TRUE; None = NIL;
    Bytes = $41 42$;

  TYPE
    (* The fields z, a and m
       come out sorted. *)
    R* = RECORD (L.Base) z, a: INTEGER; m: CHAR END;
    P = POINTER TO R;
    Node = POINTER TO RECORD val: INTEGER; next: P END;
    A = ARRAY N, 3 OF INTEGER;
    B = A;
    Handler = PROCEDURE (VAR x: INTEGER; y: CHAR): BOOLEAN;
    Items = ARRAY 4 OF RECORD x: INTEGER END;
    Ptrs = ARRAY 2 OF POINTER TO R;
    H = Host.T;
    class = RECORD new: INTEGER END;
    Text = ARRAY L.Size OF CHAR;
    Int = INTEGER;
    OnPointer = RECORD (P) w: INTEGER END;

  VAR
    r: R; p: P; n: Node;
    v: PROCEDURE (VAR x: INTEGER; y: CHAR): BOOLEAN;
    anon: RECORD x, y: INTEGER END;
    u: Undeclared;
    s: SET; b: BYTE; x: REAL; l: LONGINT; c: class; h: H; lp: L.Ptr; int: Int;

  PROCEDURE Get*(): P;
    RETURN p
  END Get;

  (* an empty body *)
  PROCEDURE Fill(VAR a: ARRAY OF INTEGER; str: ARRAY OF CHAR; VAR rec: R; val: R; VAR i: INTEGER;
      ch: CHAR; f: Handler; this: L.Ptr; VAR g: Handler);
    CONST K = N + 1; (* a local constant *)
    TYPE Local = ARRAY K OF CHAR; LR = RECORD k: INTEGER END;
    VAR buf: ARRAY M OF CHAR; t: Local;
  END Fill;

  PROCEDURE Count(k: Int): Lib.Ptr;
    RETURN NIL
  END Count;

  PROCEDURE Size(): Int;
    RETURN 0
  END Size;

BEGIN
  NEW(n); NEW(p);
  IF lp IS L.ExtPtr THEN l := lp(L.ExtPtr).x END
END Decls.
(* after the last declaration and statement: dropped *)
