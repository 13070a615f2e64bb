CREATE OR REPLACE PACKAGE app.pkg_orders AUTHID CURRENT_USER IS
  PROCEDURE add_order(p_id IN NUMBER);
  FUNCTION order_count RETURN NUMBER;
END pkg_orders;
/
create or replace package body app.pkg_orders is
  /* private state
     spans lines; the next line would close a command outside a comment
/
  */
  g_count NUMBER := 0;

  PROCEDURE add_order(p_id IN NUMBER) IS
  BEGIN
    INSERT INTO orders (id, note) VALUES (p_id, 'a /* quoted */ text; -- too');
    g_count := g_count + 1;
  END add_order;

  FUNCTION order_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
END;
/
CREATE OR REPLACE FUNCTION app.f_tax(p_amount NUMBER) RETURN NUMBER IS
BEGIN
  RETURN p_amount * 0.2;
END;
/
create or replace procedure p_cleanup as
begin
  delete from orders where id < 0;
end;
/
CREATE OR REPLACE TRIGGER app.trg_orders_bi
  BEFORE INSERT ON app.orders FOR EACH ROW
BEGIN
  :new.created := SYSDATE;
END;
/
CREATE OR REPLACE TYPE app.t_pair AS OBJECT (a NUMBER, b NUMBER);
/
CREATE OR REPLACE TYPE BODY app.t_pair IS
  MEMBER FUNCTION total RETURN NUMBER IS BEGIN RETURN a + b; END;
END;
/
CREATE LIBRARY app.ext_lib AS '/usr/lib/libext.so';
/
DECLARE
  v NUMBER;
BEGIN
  v := app.f_tax(100);
  dbms_output.put_line(v);
END;
/
begin
  null;
end;
/
CREATE OR REPLACE PACKAGE app.pkg_unclosed IS
  PROCEDURE p;
END;
