MODULE Geometry; (* Integer plane geometry for the drawing: points, boxes, distances *)

  CONST
    MaxCoord* = 10000; (* coordinates are kept within -MaxCoord .. MaxCoord *)

  TYPE
    Point* = RECORD x*, y*: INTEGER END;
    Box* = RECORD min*, max*: Point END;

  PROCEDURE Min*(a, b: INTEGER): INTEGER;
  BEGIN IF b < a THEN a := b END
    RETURN a
  END Min;

  PROCEDURE Max*(a, b: INTEGER): INTEGER;
  BEGIN IF b > a THEN a := b END
    RETURN a
  END Max;

  PROCEDURE Clamp*(v, lo, hi: INTEGER): INTEGER;
    RETURN Max(lo, Min(v, hi))
  END Clamp;

  PROCEDURE SetPoint*(VAR p: Point; x, y: INTEGER);
  BEGIN
    p.x := Clamp(x, -MaxCoord, MaxCoord); p.y := Clamp(y, -MaxCoord, MaxCoord)
  END SetPoint;

  (* Widens a so that it also covers b. *)
  PROCEDURE Union*(VAR a: Box; b: Box);
  BEGIN
    a.min.x := Min(a.min.x, b.min.x); a.min.y := Min(a.min.y, b.min.y);
    a.max.x := Max(a.max.x, b.max.x); a.max.y := Max(a.max.y, b.max.y)
  END Union;

  (* Integer square root by Newton's method: the largest r with r * r <= n. *)
  PROCEDURE Sqrt*(n: INTEGER): INTEGER;
    VAR r, last: INTEGER;

    PROCEDURE Next(guess, m: INTEGER): INTEGER;
      RETURN (guess + m DIV guess) DIV 2
    END Next;

  BEGIN
    IF n <= 0 THEN r := 0
    ELSE r := n;
      REPEAT last := r; r := Next(r, n) UNTIL r >= last;
      r := last
    END
    RETURN r
  END Sqrt;

  PROCEDURE Distance*(a, b: Point): INTEGER;
    VAR dx, dy: INTEGER;
  BEGIN dx := b.x - a.x; dy := b.y - a.y
    RETURN Sqrt(dx * dx + dy * dy)
  END Distance;

END Geometry.
