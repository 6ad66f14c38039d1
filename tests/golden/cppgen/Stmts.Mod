MODULE Stmts; (* statements and expressions, in a namespace and a package *)
  IMPORT Out, D := delete;

  TYPE
    Ptr = POINTER TO Rec;
    Rec = RECORD f: INTEGER; next: Ptr END;
    Ext = RECORD (Rec) g: INTEGER END;
    ExtPtr = POINTER TO Ext;
    List = POINTER TO RECORD val: INTEGER END;
    Proc = PROCEDURE;

  VAR
    i, j, k: INTEGER; b, c, d: BOOLEAN; ch: CHAR; s: SET; x: REAL;
    p, q: Ptr; e: ExtPtr; list: List; r: Rec;
    a: ARRAY 4, 5 OF INTEGER; ptrs: ARRAY 3 OF Ptr; str: ARRAY 8 OF CHAR;
    h: Proc;

  PROCEDURE Nop;
  END Nop;

  PROCEDURE Designators(VAR v: Rec);
    VAR loc: Ptr;
  BEGIN
    i := 1; Nop;
    loc := p.next.next;
    i := v(Ext).g; i := p(ExtPtr).g; e := q(ExtPtr);
    i := a[i, j]; i := ptrs[1].f; ptrs[i].next.f := 0;
    p^ := q^; p^.f := 2; v := p^;
    i := D.new(D.this);
    h; h();
    zz.f := 1
  END Designators;

  PROCEDURE Expressions(): BOOLEAN;
  BEGIN
    b := (i = j) OR (i # j) & (i < j) OR (i <= j) OR (i > j) OR (i >= j);
    b := ~b & c OR d; b := b OR c = d;
    i := -i + j - k * 2 DIV 3 MOD 4; i := i DIV j DIV k; i := i DIV j * k;
    x := x / 2.5E3;
    b := p IS ExtPtr; b := i IN s; b := i IN s + {1};
    s := {}; s := {1, 3 .. 5}; s := s - {j} * s / s;
    ch := "'"; ch := "\"; ch := "a"; ch := 41X;
    str := "a\b"; str := $41 42$; str := "ok";
    i := 0FFH + 007;
    p := NIL; b := TRUE; c := FALSE
    RETURN b
  END Expressions;

  PROCEDURE Builtins;
  BEGIN
    b := ODD(i); b := ODD();
    i := ORD(s); i := ORD(ch); ch := CHR(i);
    INC(i); INC(i, 2); INC(i, 2, 3); DEC(j); DEC(j, k);
    NEW(p); NEW(list); NEW(i); NEW(p, q);
    ASSERT(b); i := LEN(str); INC
  END Builtins;

  PROCEDURE Control;
  BEGIN
    IF b THEN i := 1 END;
    IF b THEN i := 1 ELSIF c THEN i := 2 ELSE i := 3 END;
    IF b THEN i := 1; j := 2 ELSIF c THEN j := 1; i := 2 ELSE i := 3; j := 4 END;
    IF b THEN IF c THEN i := 1 END ELSE i := 2 END;
    IF b THEN WHILE c DO IF d THEN i := 1 END END ELSE i := 2 END;
    IF b THEN ; i := 1 END;
    WHILE b DO i := 1 END;
    WHILE b DO i := 1; j := 2 ELSIF c THEN k := 3 END;
    WHILE b DO ; END;
    REPEAT i := 1; (* inside a loop *) j := 2 UNTIL b;
    CASE i OF 1: j := 1 END;
    FOR i := 0 TO 3 DO j := i END
  END Control;

BEGIN
  Out.Int(i, 3); Out.Ln; Out.v := 3; Out.w.f := 1; i := Out.k; i := Out.Size(Rec);
  NEW(p); Control
END Stmts.
