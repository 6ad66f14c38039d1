MODULE Drawing; (* A picture: shapes on a few layers, kept in the order they were added *)

  IMPORT Geometry, Names, Shapes;

  CONST
    Layers* = 4; (* layers 0 .. Layers - 1; 0 is the bottom *)
    Top* = Layers - 1;

  TYPE
    Picture* = POINTER TO PictureDesc;
    PictureDesc* = RECORD
      first, last: Shapes.Shape;
      count*: INTEGER;
      visible*: SET (* the layers shown *)
    END;
    (* Called for every visible shape; acc carries a result from call to call. *)
    Visitor* = PROCEDURE (s: Shapes.Shape; VAR acc: INTEGER);

  PROCEDURE New*(): Picture;
    VAR p: Picture;
  BEGIN NEW(p); p.first := NIL; p.last := NIL; p.count := 0; p.visible := {0 .. Top}
    RETURN p
  END New;

  PROCEDURE Add*(p: Picture; s: Shapes.Shape; layer: INTEGER);
  BEGIN
    s.layer := Geometry.Clamp(layer, 0, Top); s.next := NIL;
    IF p.first = NIL THEN p.first := s ELSE p.last.next := s END;
    p.last := s; INC(p.count)
  END Add;

  PROCEDURE Visible*(p: Picture; s: Shapes.Shape): BOOLEAN;
    RETURN (s.layer IN p.visible) & ~(Shapes.Hidden IN s.style)
  END Visible;

  PROCEDURE ShowLayers*(p: Picture; layers: SET);
  BEGIN p.visible := layers * {0 .. Top}
  END ShowLayers;

  PROCEDURE ShownLayers*(p: Picture): INTEGER;
    VAR i, n: INTEGER;
  BEGIN n := 0;
    FOR i := 0 TO Top DO IF i IN p.visible THEN INC(n) END END
    RETURN n
  END ShownLayers;

  PROCEDURE ForEach*(p: Picture; visit: Visitor; VAR acc: INTEGER);
    VAR s: Shapes.Shape;
  BEGIN s := p.first;
    WHILE s # NIL DO
      IF Visible(p, s) THEN visit(s, acc) END;
      s := s.next
    END
  END ForEach;

  PROCEDURE Find*(p: Picture; name: ARRAY OF CHAR): Shapes.Shape;
    VAR s: Shapes.Shape;
  BEGIN s := p.first;
    WHILE (s # NIL) & ~Names.Equal(s.name, name) DO s := s.next END
    RETURN s
  END Find;

  PROCEDURE AddArea(s: Shapes.Shape; VAR acc: INTEGER);
  BEGIN acc := acc + s.area(s)
  END AddArea;

  PROCEDURE TotalArea*(p: Picture): INTEGER;
    VAR sum: INTEGER;
  BEGIN sum := 0; ForEach(p, AddArea, sum)
    RETURN sum
  END TotalArea;

  (* The box around every visible shape; empty at 0, 0 when none is. *)
  PROCEDURE Bounds*(p: Picture; VAR box: Geometry.Box);
    VAR s: Shapes.Shape; b: Geometry.Box; empty: BOOLEAN;
  BEGIN
    empty := TRUE; Geometry.SetPoint(box.min, 0, 0); box.max := box.min; s := p.first;
    WHILE s # NIL DO
      IF Visible(p, s) THEN
        Shapes.Bounds(s, b);
        IF empty THEN box := b; empty := FALSE ELSE Geometry.Union(box, b) END
      END;
      s := s.next
    END
  END Bounds;

  (* A rough size class of an area: 0 tiny, 1 small, 2 medium, 3 large. *)
  PROCEDURE SizeClass*(area: INTEGER): INTEGER;
    VAR c: INTEGER;
  BEGIN
    CASE Geometry.Clamp(area DIV 100, 0, 9) OF
      0: c := 0
    | 1 .. 3: c := 1
    | 4 .. 7, 8: c := 2
    | 9: c := 3
    END
    RETURN c
  END SizeClass;

END Drawing.
