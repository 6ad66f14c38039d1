MODULE Names;
(*
  Short texts in fixed arrays, as the drawing names its shapes.
  Every text ends with 0X; a text that does not fit is cut, never overrun.
*)

  CONST
    Len* = 24; (* room for a name and its terminating 0X *)

  TYPE
    Name* = ARRAY Len OF CHAR;

  PROCEDURE Length*(s: ARRAY OF CHAR): INTEGER;
    VAR n: INTEGER;
  BEGIN n := 0;
    WHILE (n < LEN(s)) & (s[n] # 0X) DO INC(n) END
    RETURN n
  END Length;

  PROCEDURE Copy*(src: ARRAY OF CHAR; VAR dst: ARRAY OF CHAR);
    VAR i: INTEGER;
  BEGIN i := 0;
    WHILE (i < LEN(dst) - 1) & (i < LEN(src)) & (src[i] # 0X) DO dst[i] := src[i]; INC(i) END;
    dst[i] := 0X
  END Copy;

  PROCEDURE Append*(tail: ARRAY OF CHAR; VAR s: ARRAY OF CHAR);
    VAR i, j: INTEGER;
  BEGIN i := Length(s); j := 0;
    WHILE (i < LEN(s) - 1) & (j < LEN(tail)) & (tail[j] # 0X) DO
      s[i] := tail[j]; INC(i); INC(j)
    END;
    s[i] := 0X
  END Append;

  PROCEDURE Equal*(a, b: ARRAY OF CHAR): BOOLEAN;
    VAR i, n: INTEGER;
  BEGIN n := Length(a); i := 0;
    IF n = Length(b) THEN
      WHILE (i < n) & (a[i] = b[i]) DO INC(i) END
    END
    RETURN (i = n) & (n = Length(b))
  END Equal;

  (* Decimal digits of n, with a leading minus sign when negative. *)
  PROCEDURE IntToStr*(n: INTEGER; VAR s: ARRAY OF CHAR);
    VAR buf: ARRAY 12 OF CHAR; i, j: INTEGER; neg: BOOLEAN;
  BEGIN
    neg := n < 0; IF neg THEN n := -n END;
    i := 0;
    REPEAT buf[i] := CHR(ORD("0") + n MOD 10); n := n DIV 10; INC(i) UNTIL n = 0;
    j := 0; IF neg THEN s[0] := "-"; j := 1 END;
    WHILE (i > 0) & (j < LEN(s) - 1) DO DEC(i); s[j] := buf[i]; INC(j) END;
    s[j] := 0X
  END IntToStr;

END Names.
