-- Release 4.2 of the billing schema
SET SERVEROUTPUT ON
SET DEFINE OFF
PROMPT Creating tables
REM ---------------------------------------------------------------
WHENEVER SQLERROR EXIT FAILURE ROLLBACK;
CREATE TABLE billing.invoice
( id         NUMBER(10) NOT NULL,   -- key
  customer   VARCHAR2(100),
  note       VARCHAR2(4000) DEFAULT '-- not a comment'
)
TABLESPACE users;

create sequence billing.invoice_seq start with 1 increment by 1;
create sequence s;
CREATE OR REPLACE VIEW billing.v_invoice AS
  SELECT id, customer FROM billing.invoice;
insert into billing.invoice (id, customer) values (1, 'O''Brien');
update billing.invoice
   set customer = upper(customer)
 where id = 1
;
delete from billing.invoice where id < 0;
select count(*) from billing.invoice;
commit;
ALTER TABLE billing.invoice ADD (paid DATE);
alter table invoice modify (note varchar2(200));
ALTER PACKAGE billing.pkg_invoice COMPILE BODY;
CREATE INDEX billing.ix_invoice_cust ON billing.invoice (customer);
@@post_install.sql
@/opt/scripts/grants.sql
EXEC dbms_stats.gather_table_stats('BILLING', 'INVOICE');
execute null
show errors
